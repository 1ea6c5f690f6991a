/*
 * Checks customer and user rows while an import file is being read, and later writes the accepted
 * ones to CLIENTE and USUARIO. Preparar hooks Comprobar to the data set's BeforePost, so a row
 * that breaks a rule throws and is not stored. Comprobar also corrects the row in place and leaves
 * in EXISTE whether its key is already in the table. Grabar relies on that mark to choose between
 * insert and update, so a row must have been checked before it is written. The insert columns come
 * from the same field design that defines the data set, which keeps fields, statement and
 * parameters in step.
 */
#include "backoffice/interchange/ImportacionClientes.h"

#include "backoffice/catalogs/Clientes.h"
#include "backoffice/core/RutinasCartilla.h"
#include "common/FncQuorvi.h"
#include "common/ResponsabilidadFiscal.h"
#include "common/caja/ReglasClientes.h"

namespace {

using Casilla = TCasillaActualizacion;

// Columns an update may touch, each with its caption. IDENTIFICACION is left out because it is the
// key Grabar searches by. CITY, STATE_CODE and STATE are left out because they follow CITY_CODE
// (see ColumnasActualizacion).
constexpr Casilla kCasillasClientes[] = {
    {"NOMBRES", "Nombres"},
    {"APELLIDOS", "Apellidos"},
    {"DIRECCION", "Dirección"},
    {"TELEFONOS", "Teléfonos"},
    {"CIUDAD", "Ciudad"},
    {"EMAIL", "Correo electrónico"},
    {"ESTADO_CIVIL", "Estado civil"},
    {"SEXO", "Sexo"},
    {"FECHA_NACIMIENTO", "Fecha de nacimiento"},
    {"CLASE_DESCUENTO", "Clase de descuento"},
    {"VALOR_DESCUENTO", "Valor descuento"},
    {"CUPO_CREDITO", "Cupo de crédito"},
    {"TOLERANCIA_MORA", "Tolerancia en mora"},
    {"CAMPOLIBRE1", "Campo libre 1"},
    {"CAMPOLIBRE2", "Campo libre 2"},
    {"CLASE", "Clase documento"},
    {"CELULAR", "Celular"},
    {"NATURALEZA", "Naturaleza"},
    {"REGIMEN", "Régimen"},
    {"NOMBRE_CONTACTO", "Nombre contacto"},
    {"TELEFONOS_CONTACTO", "Telefonos contacto"},
    {"CORREO_CONTACTO", "Correo electrónico contacto"},
    {"CODE_RESPONSIBILITY", "Responsabilidad fiscal"},
    {"BUSINESS_NAME", "Razón social"},
    {"TAX_REGIME", "Régimen fiscal"},
    {"ZIP_CODE", "Código postal"},
    {"NUMBER_IDENTIFICATION", "Identificación contacto"},
    {"CHECK_DIGIT", "D.v. contacto"},
    {"TYPE_IDENTIFICATION", "Clase contacto"},
    {"TAX_REGIME_CONTACT", "Régimen fiscal contacto"},
    {"DISTRICT", "Barrio"},
    {"LOCALITY", "Localidad"},
    {"CITY_CODE", "Código ciudad contacto"},
    {"ECONOMIC_ACTIVITY", "Actividad econóimica"},
};
// An entry added or dropped stops the build until this count is changed too.
static_assert(std::size(kCasillasClientes) == 34);

// CODIGO is absent because it is the update's key, and CLAVE because an update must not write the
// password. Adding CLAVE here would offer for update a field that Comprobar clears for existing
// users.
constexpr Casilla kCasillasUsuarios[] = {
    {"CLASE", "Clase documento"},
    {"USUARIO", "Usuario"},
    {"NOMBRES", "Nombres"},
    {"APELLIDOS", "Apellidos"},
    {"CIUDAD", "Ciudad"},
    {"TELEFONOS", "Telefonos"},
    {"EMAIL", "Correo electronico"},
    {"CARGO", "Cargo"},
    {"TOPE_DEVOLUCION", "Tope  de devolucion"},
    {"ANULACION", "Anulacion"},
    {"DISMINUIR_PRECIO", "Disminuir precio"},
    {"DESCUENTO_TRAN", "Descuento transaccion"},
    {"HACER_RECAUDO", "Hacer recaudo cartera"},
    {"DESCUENTO_TOTAL", "Descuento total"},
    {"CREAR_CLIENTES", "Crear clientes"},
    {"ANULAR_FACTURA", "Anular factura"},
    {"MONTO_INICIAL_TURNO", "Monto inicial turno"},
    {"ELIMINAR_FAC_ESP", "Eliminar facturas en espera"},
    {"INCREMENTAR_PRECIO", "Incrementar precio"},
    {"IDENTIFICACION", "Identificación"},
    {"DIRECCION", "Direccion"},
};
static_assert(std::size(kCasillasUsuarios) == 21);

// The text the grid shows for a letter of a field; other letters as they are.
void TextosGrilla(datos::TDataSet& cds, const char* campo,
                  std::initializer_list<std::pair<char16_t, const char*>> textos) {
    // The list is copied into owned strings because the handler below outlives this call, while
    // the initializer_list's array does not.
    std::vector<std::pair<QChar, QString>> lista;
    for (const auto& [letra, texto] : textos)
        lista.emplace_back(QChar(letra), QString::fromUtf8(texto));
    // Only the displayed text changes: a CLASE of "N" shows as "Nit" while the field still holds
    // "N", which is what gets written. Empty or longer texts pass through unchanged, and once a
    // letter is replaced the size test keeps later entries from matching again.
    CampoFila(cds, campo).OnGetText = [lista](datos::TField& f, QString& texto, bool) {
        texto = f.AsString();
        for (const auto& [letra, nombre] : lista)
            if (texto.size() == 1 && texto.at(0) == letra)
                texto = nombre;
    };
}

// Both screens use these letters. They are the same five that the user check accepts as "CNOTX",
// so a letter added to one needs adding to the other.
void TextosClaseDocumento(datos::TDataSet& cds) {
    TextosGrilla(cds, "CLASE",
                 {{u'C', "Cédula"},
                  {u'N', "Nit"},
                  {u'O', "Otro"},
                  {u'T', "Tarjeta de identidad"},
                  {u'X', "Cédula de extranjeria"}});
}
// The letters match the sets "FM" and "CRSUV" that the checks in Comprobar accept.
void TextosSexoEstadoCivil(datos::TDataSet& cds) {
    TextosGrilla(cds, "SEXO", {{u'F', "Femenino"}, {u'M', "Masculino"}});
    TextosGrilla(cds, "ESTADO_CIVIL",
                 {{u'C', "Casado"}, {u'R', "Separado"}, {u'S', "Soltero"}, {u'U', "Union libre"}, {u'V', "Viudo"}});
}

// Keeps the design's order and skips the names in fuera, so a field added to the design reaches
// the insert without further changes here.
QStringList ColumnasDiseno(std::span<const TCampoImportacion> diseno, const QStringList& fuera) {
    QStringList columnas;
    for (const TCampoImportacion& c : diseno)
        if (!fuera.contains(QLatin1String(c.Nombre)))
            columnas << QLatin1String(c.Nombre);
    return columnas;
}

// An empty value is accepted because the field is optional; otherwise the text must be exactly 48
// or 49.
void ComprobarRegimenFiscal(const datos::TDataSet& fila, const char* campo) {
    const QString valor = TextoFila(fila, campo);
    if (!valor.isEmpty() && valor != u"48" && valor != u"49")
        RechazarFila(QStringLiteral("El valor del campo regimen fiscal no es valido '%1'. Debe ser  48, 49"), valor);
}

// The customer's insert: its record's columns but the hidden marker, and
// TIPO_CLIENTE.
const QStringList& ColumnasCliente() {
    // Built once, on the first call, and then shared by the statement and by Grabar.
    static const QStringList columnas = [] {
        QStringList c = ColumnasDiseno(DisenoImportacionClientes(), {QStringLiteral("EXISTE")});
        // TIPO_CLIENTE is no field of the import record, so it is added by hand after
        // ESTADO_CIVIL. Its position has no effect on the values, since parameters are assigned by
        // name.
        c.insert(c.indexOf(QStringLiteral("ESTADO_CIVIL")) + 1, QStringLiteral("TIPO_CLIENTE"));
        return c;
    }();
    return columnas;
}

// CLAVE stays in this list: a new user is inserted with the enciphered password that Comprobar
// left in the row.
const QStringList& ColumnasUsuario() {
    static const QStringList columnas = ColumnasDiseno(DisenoImportacionUsuarios(), {QStringLiteral("EXISTE")});
    return columnas;
}

}  // namespace

// ---- Customers -----------------------------------------------------------------------------------

std::span<const TCasillaActualizacion> TImportacionClientes::Casillas() const { return kCasillasClientes; }

// Grabar must give a value to each column listed here, including TIPO_CLIENTE, which no row
// carries.
QString TImportacionClientes::SentenciaInsercion() const {
    return SentenciaInsercionImportacion("CLIENTE", ColumnasCliente());
}

void TImportacionClientes::Preparar(datos::TClientDataSet& cds) {
    // The fields must be defined before CreateDataSet, and the TextosGrilla calls below look them
    // up by name, so they have to come after.
    DefinirCamposImportacion(cds, DisenoImportacionClientes());
    cds.CreateDataSet();
    cds.OnNewRecord = NuevaFilaImportacion;
    // The handler keeps a pointer to this object, which must therefore live as long as rows are
    // posted to the data set.
    cds.BeforePost = [this](datos::TDataSet& ds) { Comprobar(ds); };
    TextosClaseDocumento(cds);
    TextosSexoEstadoCivil(cds);
    TextosGrilla(cds, "CLASE_DESCUENTO", {{u'P', "Porcentaje"}, {u'V', "Valor"}});
}

// Runs before each post. The checks go in a fixed order and the first failure ends the row, so the
// user sees one message per refused row. Several steps also write to the row: EXISTE, default
// values and the names of the contact's city.
void TImportacionClientes::Comprobar(datos::TDataSet& fila) {
    // The accepted document classes are collected from ClasesDocumento into one string of letters,
    // used for both the customer and the contact.
    QString clases;
    for (const TClaseDocumento& c : ClasesDocumento())
        clases += c.Letra;
    // EXISTE is filled before any refusal. An empty identification skips the query, counts as 0
    // and is then refused just below. An existing customer is not an error here: the mark only
    // sends the row to the update.
    const QString identificacion = TextoFila(fila, "IDENTIFICACION");
    // 1.
    CampoFila(fila, "EXISTE")
        .SetAsInteger(!identificacion.isEmpty() &&
                              HayFilas(tr_,
                                       QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE IDENTIFICACION = :IDENTIDAD"),
                                       QStringLiteral("IDENTIDAD"), identificacion)
                          ? 1
                          : 0);
    // 2., 3.
    if (identificacion.isEmpty())
        RechazarFila(QStringLiteral("El valor del campo identificación es obligatorio. No debe estar vacio '%1'"),
                     identificacion);
    if (TextoFila(fila, "NOMBRES").isEmpty())
        RechazarFila(QStringLiteral("El valor del campo nombres es obligatorio. No debe estar vacio '%1'"), QString());
    // 4. to 7.
    ComprobarBandera(CampoFila(fila, "CLASE"), clases, QStringLiteral("C"),
                     QStringLiteral("El valor del campo clase no es valido '%1'"));
    // These checks take the allowed letters and then the letter to fall back on, here "S" out of
    // "CRSUV".
    ComprobarBandera(CampoFila(fila, "ESTADO_CIVIL"), QStringLiteral("CRSUV"), QStringLiteral("S"),
                     QStringLiteral("El valor del campo estado civil no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "SEXO"), QStringLiteral("FM"), QStringLiteral("M"),
                     QStringLiteral("El valor del campo sexo no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "CLASE_DESCUENTO"), QStringLiteral("PV"), QStringLiteral("P"),
                     QStringLiteral("El valor del campo clase descuento no es valido '%1'"));
    // 8. The customer's city, by its DANE code.
    const QString ciudad = TextoFila(fila, "CIUDAD");
    // The city is optional, so only a code that is present is looked up.
    if (!ciudad.isEmpty() &&
        !HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM CIUDAD WHERE CIU_CODIGO_DANE = :CODIGO"),
                  QStringLiteral("CODIGO"), ciudad))
        RechazarFila(QStringLiteral("El código DANE para la ciudad no esta definido en la lista de ciudades '%1'"),
                     ciudad);
    // 9. Amounts (a whole number of the tolerance is the field's own type).
    for (const auto& [campo, mensaje] :
         {std::pair{"VALOR_DESCUENTO", "El valor del campo valor descuento no es valido '%1'"},
          {"CUPO_CREDITO", "El valor del campo cupo crédito no es valido '%1'"}}) {
        // The conversion's result is thrown away. It is tried now so that an amount Moneda cannot
        // hold refuses this row with its own message, instead of failing later during the writing.
        try {
            (void)Moneda::DesdeDouble(CampoFila(fila, campo).AsFloat());
        } catch (const plataforma::Error&) {
            RechazarFila(QString::fromUtf8(mensaje), TextoFila(fila, campo));
        }
    }
    // 10.
    datos::TField& naturaleza = CampoFila(fila, "NATURALEZA");
    // A missing value becomes 0, so the row always leaves here with 0 or 1.
    if (naturaleza.IsNull())
        naturaleza.SetAsInteger(0);
    else if (naturaleza.AsInteger() != 0 && naturaleza.AsInteger() != 1)
        RechazarFila(QStringLiteral("El valor del campo valor naturaleza no es valido '%1'"), naturaleza.AsString());
    // 11.
    ComprobarBandera(CampoFila(fila, "REGIMEN"), QStringLiteral("CEGIOPS"), QStringLiteral("C"),
                     QStringLiteral("El valor del campo régimen no es valido '%1'"));
    // 12.
    const datos::TField& actividad = CampoFila(fila, "ECONOMIC_ACTIVITY");
    // Null and 0 both mean that no activity was given, and neither is looked up in RETE_CREE.
    if (!actividad.IsNull() && actividad.AsInteger() != 0 &&
        !HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM RETE_CREE WHERE CODIGO_ACT_ECONOMICA =:ACTIVIDAD"),
                  QStringLiteral("ACTIVIDAD"), actividad.AsInteger()))
        RechazarFila(QStringLiteral("El código de la actividad económica no valido '%1'"), actividad.AsString());
    // 13.
    const QString responsabilidad = TextoFila(fila, "CODE_RESPONSIBILITY");
    if (!responsabilidad.isEmpty() && !ResponsabilidadFiscalValida(responsabilidad))
        RechazarFila(QStringLiteral("El valor del campo responsabilidad fiscal no es valido '%1'. Debe ser  O-13, "
                                    "O-15, O-23, O-47, R-99-PN"),
                     responsabilidad);
    // 14. to 16.
    ComprobarRegimenFiscal(fila, "TAX_REGIME");
    ComprobarBandera(CampoFila(fila, "TYPE_IDENTIFICATION"), clases, QStringLiteral("C"),
                     QStringLiteral("El valor del campo clase contacto no es valido '%1'"));
    ComprobarRegimenFiscal(fila, "TAX_REGIME_CONTACT");
    // 17. The contact's city fills its names.
    const QString ciudadContacto = TextoFila(fila, "CITY_CODE");
    // With no code the contact's names stay as they were read. With a code, the names found for it
    // replace whatever the file brought, so code and names cannot disagree.
    if (!ciudadContacto.isEmpty()) {
        const TCiudadDane c = CiudadPorCodigoDane(tr_, ciudadContacto);
        if (!c.Encontrada)
            RechazarFila(QStringLiteral("El código DANE para la ciudad del contacto no esta definido en la lista de "
                                        "ciudades '%1'"),
                         ciudadContacto);
        // The code is stored trimmed, so blanks around it in the file do not reach CLIENTE.
        CampoFila(fila, "CITY_CODE").SetAsString(ciudadContacto.trimmed());
        CampoFila(fila, "CITY").SetAsString(c.Nombre);
        CampoFila(fila, "STATE_CODE").SetAsString(c.CodigoDepartamento);
        CampoFila(fila, "STATE").SetAsString(c.Departamento);
    }
}

// Adds the three columns that Comprobar derives from CITY_CODE. Without them, an update of the
// code alone would leave the old city's names beside the new code.
QStringList TImportacionClientes::ColumnasActualizacion() const {
    QStringList columnas = TImportacionRegistros::ColumnasActualizacion();
    if (columnas.contains(QStringLiteral("CITY_CODE")))
        columnas << QStringLiteral("CITY") << QStringLiteral("STATE_CODE") << QStringLiteral("STATE");
    return columnas;
}

// Reads the EXISTE mark set when the row was posted; the table is not queried again here. Failures
// of either path are rethrown as ErrorEscrituraImportacion with the identification in the text, so
// the caller can tell which row failed.
void TImportacionClientes::Grabar(const datos::TDataSet& fila) {
    const QString identificacion = TextoFila(fila, "IDENTIFICACION");
    if (CampoFila(fila, "EXISTE").AsInteger() == 0) {
        try {
            fb::Query& q = Insercion();
            // This is a copy, since the shared list must keep TIPO_CLIENTE for the statement. The
            // column is removed from the copy because AsignarFila takes its values from the row,
            // which has no such field; the line after it sets the constant "F".
            QStringList columnas = ColumnasCliente();
            columnas.removeOne(QStringLiteral("TIPO_CLIENTE"));
            AsignarFila(q, fila, columnas);
            q.ParamByName(QStringLiteral("TIPO_CLIENTE")).SetString(QStringLiteral("F"));
            q.ExecQuery();
        } catch (const plataforma::Error& e) {
            throw ErrorEscrituraImportacion(e.Mensaje() + QStringLiteral(" - El numero de identificación ") +
                                            identificacion + QStringLiteral(" ya existe."));
        }
        return;
    }
    try {
        // Only the ticked columns are written, so a customer's other data stays untouched.
        Actualizar(QStringLiteral("CLIENTE"), QStringLiteral("WHERE IDENTIFICACION =:IDENTIDAD"),
                   {{QStringLiteral("IDENTIDAD"), identificacion}}, fila);
    } catch (const plataforma::Error&) {
        throw ErrorEscrituraImportacion(QStringLiteral("No fue posible actualizar el cliente con la identificación ") +
                                        identificacion);
    }
}

// ---- Users ---------------------------------------------------------------------------------------

TImportacionUsuarios::TImportacionUsuarios(fb::Transaction& tr) : TImportacionRegistros(tr) {
    // The list must exist before the first row is posted, because Comprobar searches it and
    // AfterPost appends to it.
    CdsUsuario.AddField(QStringLiteral("USUARIO"), datos::ftString, 20);
    CdsUsuario.CreateDataSet();
}

std::span<const TCasillaActualizacion> TImportacionUsuarios::Casillas() const { return kCasillasUsuarios; }

QString TImportacionUsuarios::SentenciaInsercion() const {
    return SentenciaInsercionImportacion("USUARIO", ColumnasUsuario());
}

void TImportacionUsuarios::Preparar(datos::TClientDataSet& cds) {
    DefinirCamposImportacion(cds, DisenoImportacionUsuarios());
    cds.CreateDataSet();
    cds.OnNewRecord = NuevaFilaImportacion;
    cds.BeforePost = [this](datos::TDataSet& ds) { Comprobar(ds); };
    // The login is recorded after the post, not during the check, so only accepted rows count. If
    // a row with login "ana" is refused for lacking CARGO, a later complete row with "ana" is
    // still accepted. It also keeps a row from finding its own login as a repeat.
    cds.AfterPost = [this](datos::TDataSet& ds) {
        const QString usuario = TextoFila(ds, "USUARIO");
        // A row that updates an existing user may come without a login, and an empty one must not
        // be taken for a repeat.
        if (usuario.isEmpty())
            return;
        CdsUsuario.Append();
        CdsUsuario.FieldByName(QStringLiteral("USUARIO")).SetAsString(usuario);
        CdsUsuario.Post();
    };
    TextosClaseDocumento(cds);
    TextosSexoEstadoCivil(cds);
}

// Existing and new codes follow different paths. A new user must pass the full set of checks,
// while an existing one needs only the update mode to be on and a login not repeated in the file.
void TImportacionUsuarios::Comprobar(datos::TDataSet& fila) {
    const bool actualizar = Opciones.Actualizar;
    const QString codigo = TextoFila(fila, "CODIGO");
    const QString usuario = TextoFila(fila, "USUARIO");
    datos::TField& existe = CampoFila(fila, "EXISTE");
    // 1.
    if (codigo.isEmpty())
        RechazarFila(actualizar ? QStringLiteral("Para Actualizar debe seleccionar el campo codigo del Usuario '%1'")
                                : QStringLiteral("El valor del campo código es obligatorio. No debe estar vacio '%1'"),
                     codigo);
    // 2.
    existe.SetAsInteger(HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE CODIGO = :CODIGO"),
                                 QStringLiteral("CODIGO"), CampoFila(fila, "CODIGO").Value())
                            ? 1
                            : 0);
    // 3. A user to insert is a new user's whole record, whether or not
    // existing users are updated.
    if (existe.AsInteger() == 1) {
        if (!actualizar)
            RechazarFila(QStringLiteral("El codigo ya es utilizado por otro usuario '%1'"), codigo);
        // An update never writes the password: it is not kept either.
        CampoFila(fila, "CLAVE").Clear();
    } else {
        // The login is compared with the stored users only for a new code; the search of
        // CdsUsuario at the end covers repeats inside the file.
        if (!usuario.isEmpty() && HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE USUARIO = :USUARIO"),
                                           QStringLiteral("USUARIO"), usuario))
            RechazarFila(QStringLiteral("El usuario ya existe '%1'"), usuario);
        if (TextoFila(fila, "IDENTIFICACION").isEmpty())
            RechazarFila(QStringLiteral("El valor del campo identificación es obligatorio. No debe estar vacio '%1'"),
                         QString());
        ComprobarBandera(CampoFila(fila, "CLASE"), QStringLiteral("CNOTX"), QStringLiteral("C"),
                         QStringLiteral("El valor del campo clase no es valido '%1'"));
        if (usuario.isEmpty())
            RechazarFila(QStringLiteral("El valor del campo usuario es obligatorio. No debe estar vacio '%1'"),
                         QString());
        // The message is filled in two steps. This call puts the field's name in the first place
        // and "%1" back in the second, so for CARGO RechazarFila receives "El valor del campo
        // cargo es obligatorio. No debe estar vacio '%1'" and fills in the value itself.
        for (const auto& [campo, nombre] :
             {std::pair{"NOMBRES", "nombre"}, {"APELLIDOS", "apellido"}, {"CARGO", "cargo"}})
            if (TextoFila(fila, campo).isEmpty())
                RechazarFila(QStringLiteral("El valor del campo %1 es obligatorio. No debe estar vacio '%2'")
                                 .arg(QLatin1String(nombre), QStringLiteral("%1")),
                             QString());
        ComprobarBandera(CampoFila(fila, "SEXO"), QStringLiteral("FM"), QStringLiteral("M"),
                         QStringLiteral("El valor del campo sexo no es valido '%1'"));
        // The password, never named in a message: only the enciphered text
        // stays in the row.
        datos::TField& clave = CampoFila(fila, "CLAVE");
        // Identifies the row by login and code in password errors. These throw directly instead of
        // going through RechazarFila, whose messages show the refused value.
        const QString deQue = QStringLiteral("del usuario %1 (código %2)").arg(usuario, codigo);
        if (clave.AsString().isEmpty())
            throw plataforma::Error(QStringLiteral("La clave %1 es obligatoria. No debe estar vacia").arg(deQue));
        // Characters up to U+00FF are accepted: "ñ" (U+00F1) passes, "€" (U+20AC) refuses the row.
        // This has to be tested on the clear text, before it is enciphered.
        for (const QChar c : clave.AsString())
            if (c.unicode() > 0xFF)
                throw plataforma::Error(QStringLiteral("La clave %1 tiene un carácter no permitido: solo se admiten "
                                                       "letras, números y signos del alfabeto latino.")
                                            .arg(deQue));
        // Comes after the other checks on the password and overwrites the clear text in the row.
        // It must happen once per row, since a second pass would take the enciphered text for the
        // password.
        clave.SetAsString(CifrarClave(clave.AsString(), deQue, kLargoClaveUsuario));
    }
    // 4. A login repeated in the file, in both modes.
    if (!usuario.isEmpty() && CdsUsuario.Locate(QStringLiteral("USUARIO"), {usuario}))
        RechazarFila(QStringLiteral("El usuario ya existe '%1'"), usuario);
}

void TImportacionUsuarios::Grabar(const datos::TDataSet& fila) {
    const QString codigo = TextoFila(fila, "CODIGO");
    if (CampoFila(fila, "EXISTE").AsInteger() == 0) {
        try {
            // The checks left the enciphered password: never an empty one.
            if (TextoFila(fila, "CLAVE").isEmpty())
                throw plataforma::Error(QStringLiteral("La clave del usuario no está cifrada"));
            // Unlike the customer's insert, each column of this statement is a field of the row,
            // so the list is used whole.
            fb::Query& q = Insercion();
            AsignarFila(q, fila, ColumnasUsuario());
            q.ExecQuery();
        } catch (const plataforma::Error& e) {
            throw ErrorEscrituraImportacion(e.Mensaje() + QStringLiteral(" - El usuario con codigo  ") + codigo +
                                            QStringLiteral(" ya existe."));
        }
        return;
    }
    try {
        // The key is bound as a large integer, not as the text used in the messages.
        Actualizar(QStringLiteral("USUARIO"), QStringLiteral("WHERE CODIGO =:CODIGO"),
                   {{QStringLiteral("CODIGO"), CampoFila(fila, "CODIGO").AsLargeInt()}}, fila);
    } catch (const plataforma::Error&) {
        throw ErrorEscrituraImportacion(QStringLiteral("No fue posible actualizar el usuario con el codigo ") + codigo);
    }
}
