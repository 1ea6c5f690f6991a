/*
 * Describes the catalog exports and turns database values into the text written to an export file.
 * One builder per list fills a definition with its query, file name, columns and letter
 * translations, and DefinicionExportacion hands out the finished definitions, built once and
 * shared by all callers. Column literals pass through ColumnasExportacion, which turns them into
 * Qt strings and fills in missing titles. For each value, TextoExportado chooses the form by field
 * name, type and null state, and leaves numbers to NumeroExportado and ConSeparadores.
 * TextoCodificado is a separate step that replaces a stored letter by its description.
 */
#include "backoffice/interchange/Exportacion.h"

#include "common/Formatos.h"
#include "platform/Moneda.h"

#include <QDateTime>

#include <cmath>

namespace {

using V = TVisibilidadColumna;

// The literals hold accented UTF-8 text, so they must be decoded as UTF-8: read as Latin-1,
// "CÓDIGO" would come out with two wrong characters in place of the Ó.
QString L(const char* texto) { return QString::fromUtf8(texto); }

using Col = TColumnaLiteral;

std::vector<TColumnaExportacion> Columnas(std::initializer_list<Col> columnas) { return ColumnasExportacion(columnas); }

// CAR1..CAR10 "CARACT. 1".., NOM_CAR1.. "NOMBRE CARACT. 1"..
void Caracteristicas(std::vector<TColumnaExportacion>& lista, const QString& prefijo, const QString& titulo) {
    // The ten columns go at the end of whatever the list already holds, so the place of the call
    // decides their position. The product list calls this between its two column blocks to keep
    // CAR1 to CAR10 in the middle.
    for (int i = 1; i <= 10; ++i)
        lista.push_back({prefijo + QString::number(i), titulo + QString::number(i)});
}

void Agregar(std::vector<TColumnaExportacion>& lista, std::vector<TColumnaExportacion> mas) {
    // Keeps the order of both lists: the new columns follow the ones already there.
    lista.insert(lista.end(), mas.begin(), mas.end());
}

// Builds the letter translation of one field as two parallel lists: the letter at index i has its
// text at index i. TextoCodificado depends on that, so both lists must grow together, as they do
// in the loop.
TTextosColumna Textos(const char* campo, std::initializer_list<std::pair<char, const char*>> pares) {
    TTextosColumna t;
    t.Campo = L(campo);
    for (const auto& [letra, texto] : pares) {
        t.Letras << QString(QLatin1Char(letra));
        t.Textos << L(texto);
    }
    return t;
}

// Shared by CLASE and TYPE_IDENTIFICATION of the customers. At namespace scope the array behind an
// initializer_list lives as long as the list itself, so these can be reused by several calls.
// Users have a shorter set of classes of their own, in Usuarios.
const std::initializer_list<std::pair<char, const char*>> kClasesCliente = {
    {'C', "Cédula de ciudadania"},
    {'E', "Tarjeta de extrangeria"},
    {'F', "Documento de identificación extranjero"},
    {'N', "NIT"},
    {'P', "Pasaporte"},
    {'R', "Registro civil"},
    {'S', "NIT de otro pais"},
    {'T', "Tarjeta de identidad"},
    {'U', "NUIP"},
    {'V', "PEP"},
    {'W', "PPT (Permiso Protección Temporal)"},
    {'X', "Cédula de extranjeria"},
};
const std::initializer_list<std::pair<char, const char*>> kSexos = {{'F', "Femenino"}, {'M', "Masculino"}};
const std::initializer_list<std::pair<char, const char*>> kEstadosCiviles = {
    {'C', "Casado"}, {'R', "Separado"}, {'S', "Soltero"}, {'U', "Union libre"}, {'V', "Viudo"}};

// The left join keeps products that have no packaging row; their two CUE columns are then null.
// Should a product have several packaging rows, it comes out once for each. Only the two CUE
// columns are selected from the joined table, so nothing collides with the names that PRO.*
// brings.
TDefinicionExportacion Productos() {
    TDefinicionExportacion d;
    d.Clase = QStringLiteral("TFrmPsExportacionProductos");
    d.Opcion = 1262;
    d.Titulo = QStringLiteral("Exportación de lista productos");
    d.Consulta = QStringLiteral(
        "SELECT PRO.*, CUE.CUE_CODIGO_EMPAQUE, CUE.CUE_CANTIDAD_EMPAQUE "
        "FROM PRODUCTO PRO LEFT JOIN CANTIDADXUNIDAD_EMPAQUE CUE ON (PRO.CODIGO = CUE.CUE_CODIGO_ARTICULO AND "
        "PRO.SUBCODIGO = CUE.CUE_SUBCODIGO)");
    d.Archivo = QStringLiteral("ExportaCartillaProductos.txt");
    d.Columnas = Columnas({
        {"CODIGO", "CÓDIGO"},
        {"SUBCODIGO"},
        {"NOMBRE"},
        {"UBICACION", "UBICACIÓN"},
        {"CLASIFICACION", "CLASIFICACIÓN"},
        {"CODIGO_BARRAS", "CÓDIGO BARRAS"},
        {"REFERENCIA"},
        {"TIPO"},
        {"PRECIO_UNITARIO", "PRECIO DE VENTA 1"},
        {"PRECIO_UNITARIO1", "PRECIO DE VENTA 2"},
        {"PRECIO_UNITARIO2", "PRECIO DE VENTA 3"},
        {"TARIFA_IVA", "TARIFA IVA"},
        {"CLASE_CONSUMO", "CLASE CONSUMO"},
        {"VALOR_CONSUMO", "VALOR CONSUMO"},
        {"PESABLE"},
        {"PESO"},
        {"TOPE_MINIMO", "TOPE MINIMO"},
        {"TOPE_MAXIMO", "TOPE MAXIMO"},
        {"PUNTO_REORDEN", "PUNTO REORDEN"},
        {"IVA_INCLUIDO", "IVA INCLUIDO 1"},
        {"IVA_INCLUIDO1", "IVA INCLUIDO 2"},
        {"IVA_INCLUIDO2", "IVA INCLUIDO 3"},
        {"CONSUMO_INCLUIDO", "CONSUMO INCLUIDO"},
    });
    Caracteristicas(d.Columnas, QStringLiteral("CAR"), QStringLiteral("CARACT. "));
    // The second block has to be appended after the CAR columns, so that the 51 columns run in the
    // order of the first 51 fields of kProductos: 23, then 10, then 18.
    Agregar(d.Columnas, Columnas({
                            {"UTILIZA_EMPAQUE", "UTILIZA EMPAQUE"},
                            {"CUE_CODIGO_EMPAQUE", "CODIGO EMPAQUE"},
                            {"CUE_CANTIDAD_EMPAQUE", "CANTIDAD X EMPAQUE"},
                            {"DTOTRAN_SUGERIDO", "% DTO. SUGERIDO"},
                            {"SUPERAR_DTOTRAN", "SUPERAR % DTO."},
                            {"CUENTA_IVA", "CUENTA IVA"},
                            {"CUENTA_IVA_NIIF", "CUENTA IVA NIIF"},
                            {"CUENTA_CONSUMO", "CUENTA CONSUMO"},
                            {"CUENTA_CONSUMO_NIIF", "CUENTA CONSUMO NIIF"},
                            {"ES_PROPIO", "PRODUCTO PROPIO"},
                            {"FACTURABLE"},
                            {"BRAND", "MARCA"},
                            {"MODEL", "MODELO"},
                            {"CODE_UNIT", "UNIDAD MEDIDA ESTÁNDAR"},
                            {"PRODUCT_TYPE", "ESTÁNDAR FACTURACIÓN"},
                            {"CODE_UNSPSC", "CÓDIGO ESTÁNDAR UNSPSC"},
                            {"CODE_GTIN", "CÓDIGO ESTÁNDAR GTIN"},
                            {"CODE_TARIFF_HEADING", "CÓDIGO PARTIDA ARANCELARIA"},
                        }));
    // Only the product list sets Orden; its query has no ORDER BY of its own.
    d.Orden = QStringLiteral("CODE_UNSPSC");
    return d;
}

TDefinicionExportacion Servicios() {
    TDefinicionExportacion d;
    d.Clase = QStringLiteral("TFrmPsExportacionServicios");
    d.Opcion = 1263;
    d.Titulo = QStringLiteral("Exportación de lista servicios");
    d.Consulta = QStringLiteral("SELECT * FROM SERVICIO");
    d.Archivo = QStringLiteral("ExportaCartillaServicios.txt");
    // The 17 columns keep the order of the first 17 fields of kServicios. A column added to the
    // table reaches the result through SELECT *, but is described for the export only if it is
    // listed here.
    d.Columnas = Columnas({
        {"CODIGO", "CÓDIGO"},
        {"NOMBRE"},
        {"CODIGO_BARRAS", "CODIGO BARRAS"},
        {"PRECIO_UNITARIO", "PRECIO UNITARIO"},
        {"TARIFA_IVA", "TARIFA IVA"},
        {"IVA_INCLUIDO", "IVA INCLUIDO"},
        {"CUENTA_VENTA", "CUENTA VENTA"},
        {"CUENTA_VENTA_NIIF", "CUENTA VENTA NIIF"},
        {"CUENTA_DESCUENTO", "CUENTA DESCUENTO"},
        {"CUENTA_DESCUENTO_NIIF", "CUENTA DESCUENTO NIIF"},
        {"CUENTA_IVA", "CUENTA IVA"},
        {"CUENTA_IVA_NIIF", "CUENTA IVA NIIF"},
        {"CODE_UNIT", "UNIDAD MEDIDA ESTÁNDAR"},
        {"PRODUCT_TYPE", "ESTÁNDAR FACTURACIÓN"},
        {"CODE_UNSPSC", "CÓDIGO ESTÁNDAR UNSPSC"},
        {"CODE_GTIN", "CÓDIGO ESTÁNDAR GTIN"},
        {"CODE_TARIFF_HEADING", "CÓDIGO PARTIDA ARANCELARIA"},
    });
    return d;
}

TDefinicionExportacion Clasificaciones() {
    TDefinicionExportacion d;
    d.Clase = QStringLiteral("TFrmPsExportacionClasificacion");
    d.Opcion = 1261;
    d.Titulo = QStringLiteral("Exportación de lista clasificaciones");
    // The fields are named one by one, so a new column must be added both to this select and to
    // the column list below.
    d.Consulta = QStringLiteral(
        "select c.codigo, c.descripcion, c.nivel, c.cuenta_venta, c.cuenta_descuento, c.cuenta_iva, "
        "c.cuenta_consumo, c.tarifa_iva, c.cuenta_venta_niif, c.cuenta_descuento_niif, c.cuenta_iva_niif, "
        "c.cuenta_consumo_niif, c.nom_car1, c.nom_car2, c.nom_car3, c.nom_car4, c.nom_car5, c.nom_car6, "
        "c.nom_car7, c.nom_car8, c.nom_car9, c.nom_car10, c.CUENTA_DEVOLUCION, c.CUENTA_DEVOLUCION_NIIF "
        "from clasificacion c");
    // Titulo must be set before this line. The name becomes "Exportación de lista
    // clasificaciones.txt".
    d.Archivo = d.Titulo + QStringLiteral(".txt");
    d.Columnas = Columnas({
        {"CODIGO", "CÓDIGO"},
        {"DESCRIPCION", "CLASIFICACIÓN"},
        {"NIVEL", "NIVEL DE CLASIFICACIÓN"},
        {"CUENTA_VENTA", "CUENTA VENTA"},
        {"CUENTA_DESCUENTO", "CUENTA DESCUENTO"},
        {"CUENTA_IVA", "CUENTA IVA"},
        {"CUENTA_CONSUMO", "CUENTA CONSUMO"},
        {"CUENTA_DEVOLUCION", "CUENTA DEVOLUCION"},
        {"CUENTA_VENTA_NIIF", "CUENTA VENTA NIIF"},
        {"CUENTA_DESCUENTO_NIIF", "CUENTA DESCUENTO NIIF"},
        {"CUENTA_IVA_NIIF", "CUENTA IVA NIIF"},
        {"CUENTA_CONSUMO_NIIF", "CUENTA CONSUMO NIIF"},
        {"CUENTA_DEVOLUCION_NIIF", "CUENTA DEVOLUCION NIIF"},
        {"TARIFA_IVA", "TARIFA IVA"},
    });
    Caracteristicas(d.Columnas, QStringLiteral("NOM_CAR"), QStringLiteral("NOMBRE CARACT. "));
    // The only list that turns Filtrar off; the others keep its default.
    d.Filtrar = false;
    return d;
}

TDefinicionExportacion Clientes() {
    TDefinicionExportacion d;
    d.Clase = QStringLiteral("TFrmPsExportacionClientes");
    d.Opcion = 2202;
    d.Titulo = QStringLiteral("Exportación de clientes");
    // In SQL, joining text with a null gives null, so without the CASE a customer with no
    // APELLIDOS would lose the whole NOMBRE_COMPLETO. With it, NOMBRES 'ANA' and a null APELLIDOS
    // give 'ANA'. The left join keeps customers whose CIUDAD matches no city code, with a null
    // NOMBRE.
    d.Consulta = QStringLiteral(
        "SELECT CLI.*, CASE WHEN CLI.APELLIDOS IS NULL THEN CLI.NOMBRES ELSE CLI.NOMBRES || ' ' || CLI.APELLIDOS "
        "END AS NOMBRE_COMPLETO, CIU.CIU_NOMBRE AS NOMBRE, CIU.CIU_CODIGO_DANE "
        "FROM CLIENTE CLI LEFT JOIN CIUDAD CIU ON (CLI.CIUDAD = CIU.CIU_CODIGO_DANE)");
    d.Archivo = QStringLiteral("CartillaClientes.txt");
    d.Columnas = Columnas({
        {"IDENTIFICACION", "IDENTIFICACIÓN"},
        {"VERIFICACION", "D.V."},
        {"CLASE"},
        {"NATURALEZA"},
        {"REGIMEN", "RÉGIMEN"},
        {"NOMBRES"},
        {"APELLIDOS"},
        {"DIRECCION", "DIRECCIÓN"},
        {"CIUDAD", "CÓDIGO CIUDAD"},
        {"TELEFONOS", "TELÉFONOS"},
        {"CELULAR"},
        {"EMAIL", "CORREO ELECTRÓNICO"},
        {"FECHA_NACIMIENTO", "FECHA NACIMIENTO"},
        {"SEXO"},
        {"ESTADO_CIVIL", "ESTADO CIVIL"},
        {"CLASE_DESCUENTO", "CLASE DE DESCUENTO"},
        {"VALOR_DESCUENTO", "VALOR DESCUENTO", V::Visible, "0.00"},
        {"CUPO_CREDITO", "CUPO DE CRÉDITO", V::Visible, "0.00"},
        {"TOLERANCIA_MORA", "TOLERANCIA EN MORA"},
        {"NOMBRE_CONTACTO", "NOMBRE CONTACTO"},
        {"TELEFONOS_CONTACTO", "TELEFONOS CONTACTO"},
        {"CORREO_CONTACTO", "CORREO ELECTRÓNICO CONTACTO"},
        {"CAMPOLIBRE1", "CAMPO LIBRE1"},
        {"CAMPOLIBRE2", "CAMPO LIBRE2"},
        {"CODE_RESPONSIBILITY", "RESPONSABILIDAD FISCAL"},
        {"BUSINESS_NAME", "RAZÓN SOCIAL"},
        {"TAX_REGIME", "RÉGIMEN FISCAL"},
        {"ZIP_CODE", "CÓDIGO POSTAL"},
        {"NUMBER_IDENTIFICATION", "IDENTIFICACIÓN CONTACTO"},
        {"CHECK_DIGIT", "D.V. CONTACTO"},
        {"TYPE_IDENTIFICATION", "CLASE CONTACTO"},
        {"TAX_REGIME_CONTACT", "RÉGIMEN FISCAL CONTACTO"},
        {"DISTRICT", "BARRIO"},
        {"LOCALITY", "LOCALIDAD"},
        {"CITY_CODE", "CÓDIGO CIUDAD CONTACTO"},
        {"ECONOMIC_ACTIVITY", "ACTIVIDAD ECONÓMICA"},
        {"CITY", "NOMBRE CIUDAD CONTACTO", V::NuncaVisible},
        {"STATE_CODE", "CÓDIGO DEPARTAMENTO CONTACTO", V::NuncaVisible},
        {"STATE", "NOMBRE DEPARTAMENTO", V::NuncaVisible},
        {"NOMBRE_COMPLETO", "NOMBRE COMPLETO", V::Oculta},
        {"NOMBRE", "NOMBRE CIUDAD", V::Oculta},
    });
    // Each entry is tied to its column by the field name, so renaming a column above means
    // renaming it here too.
    d.Textos = {Textos("CLASE", kClasesCliente), Textos("TYPE_IDENTIFICATION", kClasesCliente), Textos("SEXO", kSexos),
                Textos("ESTADO_CIVIL", kEstadosCiviles),
                Textos("CLASE_DESCUENTO", {{'P', "Porcentaje"}, {'V', "Valor"}})};
    d.ElegirColumnas = true;
    return d;
}

TDefinicionExportacion Usuarios() {
    TDefinicionExportacion d;
    d.Clase = QStringLiteral("TFrmPsExportacionUsuarios");
    d.Opcion = 4242;
    d.Titulo = QStringLiteral("Exportación de usuarios");
    // Leaves out user 1, along with any lower code.
    d.Consulta = QStringLiteral("SELECT USU.* FROM USUARIO USU WHERE USU.CODIGO > 1");
    d.Archivo = QStringLiteral("Exportacion de usuarios.txt");
    // The 41 columns follow the first 41 fields of kUsuarios. CLAVE keeps its fifth place but is
    // marked NuncaVisible.
    d.Columnas = Columnas({
        {"CODIGO"},
        {"IDENTIFICACION"},
        {"CLASE"},
        {"USUARIO"},
        {"CLAVE", "CLAVE", V::NuncaVisible},
        {"NOMBRES"},
        {"APELLIDOS"},
        {"DIRECCION"},
        {"CIUDAD"},
        {"TELEFONOS"},
        {"EMAIL"},
        {"SEXO"},
        {"ESTADO_CIVIL", "ESTADO CIVIL"},
        {"CARGO"},
        {"CODIGO_BARRAS", "CODIGO BARRAS"},
        {"TOPE_DEVOLUCION", "TOPE DEVOLUCION"},
        {"ANULACION", "ANULACION", V::Oculta},
        {"MONTO_INICIAL_TURNO", "MONTO INICIAL TURNO"},
        {"ABRIR_TURNO", "ABRIR TURNO"},
        {"CAMBIAR_MONTO", "CAMBIAR MONTO"},
        {"ELIMINAR_FAC_ESP", "ELIMINAR FACTURA EN ESPERA", V::Oculta},
        {"CAJAS_SIMULTANEAS", "CAJAS SIMULTANEAS", V::Oculta},
        {"EXTRA_TURNO", "EXTRA TURNO"},
        {"MODALIDAD_ARQUEO", "MODALIDAD ARQUEO"},
        {"AFECTAR_PUEDE", "AFECTAR PUEDE"},
        {"INCREMENTAR_PRECIO", "INCREMENTAR PRECIO"},
        {"DISMINUIR_PRECIO", "DISMINUIR PRECIO"},
        {"PUEDE_ANULAR", "PUEDE ANULAR"},
        {"PUEDE_BORRAR", "PUEDE BORRAR"},
        {"DESCUENTO_TRAN", "DESCUENTO TRANSACCION"},
        {"TOPEMAX_DTOTRAN", "TOPE MAXIMO DESCUENTO TRANSACCION"},
        {"DESCUENTO_TOTAL", "DESCUENTO TOTAL"},
        {"TOPEMAX_DTOTOTAL", "TOPE MAXIMO DESCUENTO TOTAL"},
        {"MODIFICAR_INTCTE", "MODIFICAR INTERES CORRIENTE"},
        {"MODIFICAR_INTMORA", "MODIFICAR INTERES MORA"},
        {"CREAR_CLIENTES", "CREAR CLIENTES"},
        {"HACER_RECAUDO", "HACER RECAUDO"},
        {"MOSTRAR_COSTOS_INVENTARIO", "MOSTRAR COSTOS INVENTARIO"},
        {"ANULAR_FACTURA", "ANULAR FACTURA"},
        {"DEVOLVER_FACTURA", "DEVOLVER FACTURA"},
        {"DESCUENTO_TABLA", "DESCUENTO TABLA"},
    });
    // CLASE has its own letters here: 'O' exists only for users, while customer letters such as
    // 'P' or 'V' have no text in this list and would be shown as stored.
    d.Textos = {Textos("CLASE", {{'C', "Cédula"},
                                 {'N', "Nit"},
                                 {'O', "Otro"},
                                 {'T', "Tarjeta de identidad"},
                                 {'X', "Cédula de extranjeria"}}),
                Textos("SEXO", kSexos), Textos("ESTADO_CIVIL", kEstadosCiviles)};
    d.ElegirColumnas = true;
    return d;
}

// The separators of a FormatFloat text ('.' decimal, ',' thousands) as the
// formats have them.
QString ConSeparadores(const QString& texto, const TFormatosImportacion& f) {
    // Works in one pass, character by character, because two replacements in a row would clash.
    // With ',' as decimal and '.' as thousands, "1,234.50" becomes "1.234,50"; turning '.' into
    // ',' first and then ',' into '.' would give "1.234.50".
    QString salida;
    salida.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'.') {
            // With a null Decimal the point is dropped and the digits join: "12.50" becomes
            // "1250".
            if (!f.Decimal.isNull())
                salida += f.Decimal;
        } else if (c == u',') {
            // A null or blank Miles means no grouping, the same test NumeroExportado uses to
            // choose its mask.
            if (!f.Miles.isNull() && f.Miles != u' ')
                salida += f.Miles;
        } else {
            salida += c;
        }
    }
    return salida;
}

// A plain date is read directly; any other value goes through QDateTime, and its time part is
// dropped.
QDate FechaDe(const QVariant& v) { return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date(); }

}  // namespace

std::vector<TColumnaExportacion> ColumnasExportacion(std::initializer_list<TColumnaLiteral> columnas) {
    std::vector<TColumnaExportacion> lista;
    // The title is tested by its first character, so Titulo must point to a string, never be null.
    // An empty one falls back to the field name: {"SUBCODIGO"} gets the title SUBCODIGO. The
    // literals are copied into QStrings, so the result doesn't depend on the list passed in.
    for (const TColumnaLiteral& c : columnas)
        lista.push_back({L(c.Campo), *c.Titulo ? L(c.Titulo) : L(c.Campo), c.Visibilidad, L(c.Mascara)});
    return lista;
}

// Matches these three whole names, in any letter case. Other dates, such as FECHA_NACIMIENTO, are
// not covered and follow their field type in TextoExportado.
bool EsCampoFechaExportacion(const QString& campo) {
    return campo.compare(u"FECHA", Qt::CaseInsensitive) == 0 ||
           campo.compare(u"FECHA_ORIGEN", Qt::CaseInsensitive) == 0 ||
           campo.compare(u"FECHA_ASIENTO", Qt::CaseInsensitive) == 0;
}

QString NumeroExportado(double valor, const TFormatosExportacion& f) {
    // Keeps the count within 0 and the accounting maximum, so a negative setting can't reach the
    // QString built below with that length.
    const int decimales = std::clamp(f.Decimales, 0, kMaximoDecimalesContables);
    const bool agrupar = !f.Miles.isNull() && f.Miles != u' ';
    // The mask is always written with ',' and '.', and ConSeparadores puts in the chosen signs
    // afterwards. For 1234.5 with two decimals, '.' for thousands and ',' for decimals, the mask
    // is ",0.00", the formatted text "1,234.50" and the result "1.234,50". With no decimals the
    // mask is ",0" and no point appears.
    QString mascara = agrupar ? QStringLiteral(",0") : QStringLiteral("0");
    if (decimales > 0)
        mascara += u'.' + QString(decimales, u'0');
    return ConSeparadores(FormatFloat(mascara, valor), f);
}

QString TextoExportado(const QString& campo, datos::TFieldType tipo, const QVariant& valor,
                       const TFormatosExportacion& f) {
    const bool nulo = !valor.isValid() || valor.isNull();
    // The field name comes before the type: a date and time in FECHA is written as a date alone,
    // even when the field is ftDateTime. A value of another kind in such a field, for instance a
    // text, goes on to the rules by type.
    if (!nulo && EsCampoFechaExportacion(campo) &&
        (valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime))
        return TextoFechaImportacion(FechaDe(valor), f);
    // Must stay ahead of the null test below, since a null float is written as zero, "0.00" with
    // two decimals and a '.' separator. Other null values, currency included, give an empty text.
    if (tipo == datos::ftFloat)
        return NumeroExportado(nulo ? 0.0 : valor.toDouble(), f);
    if (nulo)
        return {};
    switch (tipo) {
    case datos::ftSmallint:
    case datos::ftInteger:
    case datos::ftLargeint: return QString::number(valor.toLongLong());
    case datos::ftCurrency: {
        // A Moneda gives its own text without passing through double, which could lose exactness;
        // other values are converted as floating point. Only the separators are adapted: Decimales
        // is not applied here, unlike for ftFloat.
        const QString texto =
            valor.userType() == qMetaTypeId<Moneda>() ? valor.value<Moneda>().ATexto() : FloatToStr(valor.toDouble());
        return ConSeparadores(texto, f);
    }
    case datos::ftDate: return TextoFechaImportacion(FechaDe(valor), f);
    case datos::ftDateTime: {
        const QDateTime momento = valor.toDateTime();
        QString texto = TextoFechaImportacion(momento.date(), f);
        // Midnight counts as having no time, so 5 March at 00:00 is written as a date alone and at
        // 00:01 with its time. A moment that truly fell on midnight can't be told apart from a
        // plain date.
        if (momento.time() != QTime(0, 0))
            texto += u' ' + TextoHoraImportacion(momento.time(), f);
        return texto;
    }
    case datos::ftBoolean: return valor.toBool() ? f.Verdadero : f.Falso;
    // Binary content has no text form here, so the cell is left empty, as for a null.
    case datos::ftBlob: return {};
    default: return valor.toString();
    }
}

const TDefinicionExportacion& DefinicionExportacion(TListaExportacion lista) {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost only an index. The order of this array must follow the numbering
    // of TListaExportacion: value 0 gives the products and 4 the users. The index is not checked,
    // so a new list needs its builder added here at the matching place.
    static const TDefinicionExportacion definiciones[] = {Productos(), Servicios(), Clasificaciones(), Clientes(),
                                                          Usuarios()};
    return definiciones[int(lista)];
}

QString TextoCodificado(const TTextosColumna& textos, const QString& valor) {
    // Spaces around the stored letter, such as the padding of a fixed-width column, are ignored in
    // the search: "C " finds 'C'. Upper and lower case count as different.
    const qsizetype i = textos.Letras.indexOf(valor.trimmed());
    // A value with no translation is returned as it came, spaces included, so an unknown letter
    // remains visible in the export instead of turning into an empty cell.
    return i >= 0 ? textos.Textos[i] : valor;
}
