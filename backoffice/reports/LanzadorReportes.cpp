/*
 * Holds the tables and steps shared by the report launcher: which form and controls an option
 * opens, what must exist in the database before a report runs, the lists its selection is made
 * from, and where the result goes. An option number is the key through OpcionesReportes,
 * TextoOpcion and DisposicionOpcion. A report is then dressed by ConfigurarInforme and
 * PonerMarcoInforme and handed to EnviarSalida, which records it into a document of pages and
 * exports, mails or prints that document. The functions keep no state between calls beyond
 * constant tables built on first use; the transaction, the datasets and the report belong to the
 * caller.
 */
#include "backoffice/reports/LanzadorReportes.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "common/FncQuorvi.h"
#include "platform/LecturaTransaccion.h"
#include "printing/Impresora.h"
#include "printing/UntSendMail.h"

#include <algorithm>

namespace reportes {

namespace {

using datos::ftCurrency;
using datos::ftInteger;
using datos::ftString;

// A statement that reads in tr, started and committed here when not active.
template <class F>
auto EnTransaccion(fb::Transaction& tr, F&& leer) {
    // The guard outlives the call to leer, and the query is a local of leer, so the query is gone
    // before the guard finishes with the transaction. For the same reason leer must return plain
    // values, nothing that still refers to the query.
    const fb::LecturaEnTransaccion lectura(tr);
    return leer();
}

// Days are bound as [DESDE, HASTA): from the first day's midnight to the
// midnight after the last, whether the column holds a time or not.
void Periodo(fb::Query& q, const QDate& primero, const QDate& ultimo) {
    // A single day is passed twice: 5 March to 5 March binds 5 March 00:00 and 6 March 00:00, so a
    // row stamped 23:59 counts and one at the next midnight does not. The statement must name both
    // DESDE and HASTA and compare with >= and <.
    q.ParamByName(QStringLiteral("DESDE")).SetDateTime(QDateTime(primero, QTime(0, 0)));
    q.ParamByName(QStringLiteral("HASTA")).SetDateTime(QDateTime(ultimo.addDays(1), QTime(0, 0)));
}

// The caller binds the parameters first. The result is taken before Close, since being at the end
// right after executing is what tells that no row matched; the callers select FIRST 1 1, so at
// most one constant row is fetched.
bool HayFilas(fb::Query& q) {
    q.ExecQuery();
    const bool hay = !q.Eof();
    q.Close();
    return hay;
}

}  // namespace

// ---- Options ------------------------------------------------------------------------------

const std::vector<TReporteOpcion>& OpcionesReportes() {
    // Built once, on the first call, and never changed, so references and pointers into it stay
    // good for the life of the program. Options 353 and 354 open the same form and report;
    // DisposicionOpcion is where they part.
    static const std::vector<TReporteOpcion> opciones = {
        {351, "TFrmPsInfoArqueoCaja", "QckRpInforme"},     {352, "TFrmPsInfoConsecutivoFactura", "QuickRep1"},
        {353, "TFrmPsInfoFiscalDeVentas", "QckRpInforme"}, {354, "TFrmPsInfoFiscalDeVentas", "QckRpInforme"},
        {355, "TFrmPsInfoRetirosCaja", "QckRpInforme"},    {356, "TFrmPsInfoEstadoResultados", "QckRpInforme"},
        {1249, "TFrmPsInfoCodigoBarras", "QuickRep1"},     {1251, "TFrmPsInfoTiquetesCodigoBarras", "QckRepTiquetes"},
        {1252, "TFrmPsInfoListaConteo", "QuickRep1"},      {1253, "TFrmPsInfoListaConteoTirilla", "QuickRep1"},
    };
    return opciones;
}

// A plain search that returns a pointer into the static table: the caller must not delete it, and
// must expect nullptr for a number the table lacks. The table has to keep being returned by
// reference, because a copy would leave this pointer dangling.
const TReporteOpcion* ReporteDeOpcion(int opcion) {
    for (const TReporteOpcion& o : OpcionesReportes())
        if (o.opcion == opcion)
            return &o;
    return nullptr;
}

QString TextoOpcion(fb::Transaction& tr, int opcion) {
    return EnTransaccion(tr, [&] {
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT NOMBRE_OPCION FROM MENUPRINCIPAL WHERE NUMERO_OPCION = :OPCION"));
        q.ParamByName(QStringLiteral("OPCION")).SetInteger(opcion);
        q.ExecQuery();
        // The fields are read only when there is a row; an option missing from the menu table
        // gives an empty text rather than an error.
        const QString texto = q.Eof() ? QString() : q.FieldByName(QStringLiteral("NOMBRE_OPCION")).AsString().trimmed();
        q.Close();
        return texto;
    });
}

// The two lists split by semicolons run in parallel, the nth label facing the nth input, and an
// empty place keeps the count in step. The number in a label token is its place in rotulos counted
// from 1, so L5 takes rotulos[4]. When a row is added or dropped, etiquetas, entradas and rotulos
// must change together.
TDisposicionReporte DisposicionOpcion(int opcion) {
    const QStringList mostrar{QStringLiteral("Mostrar"), QStringLiteral("No mostrar")};
    TDisposicionReporte d;
    switch (opcion) {
    case 351:
        d.etiquetas = QStringLiteral("CA;L1;FE");
        d.entradas = QStringLiteral("CA;F1;FE");
        d.rotulos = {QStringLiteral("Fecha del arqueo:")};
        d.seleccion = true;
        break;
    case 352:
        d.etiquetas = QStringLiteral("RF;L1;FE");
        d.entradas = QStringLiteral("RF;CC1;FE");
        d.rotulos = {QStringLiteral("Validar consecutivo de:")};
        d.marcables = {QStringLiteral("Fecha"), QStringLiteral("Factura")};
        break;
    case 353:
    case 354:
        // Option 354 puts RF in the second place of both lists where 353 has L1 and F1. Its first
        // text is then left empty instead of removed, so that L2 and L3 still find the second and
        // third texts.
        d.etiquetas = opcion == 353 ? QStringLiteral("CA;L1;L2;L3;FE") : QStringLiteral("CA;RF;L2;L3;FE");
        d.entradas = opcion == 353 ? QStringLiteral("CA;F1;C1;C2;FE") : QStringLiteral("CA;RF;C1;C2;FE");
        d.rotulos = {opcion == 353 ? QStringLiteral("Fecha:") : QString(), QStringLiteral("Resumen final:"),
                     QStringLiteral("Detalle de facturas:")};
        d.listas = {mostrar, mostrar};
        // One starting index per list: the final summary starts at "Mostrar" and the invoice
        // detail at "No mostrar".
        d.elegidos = {0, 1};
        break;
    case 355:
        d.etiquetas = d.entradas = QStringLiteral("CA;RF;FE");
        d.seleccion = true;
        break;
    case 356:
        d.etiquetas = QStringLiteral("CA;L1;FE");
        d.entradas = QStringLiteral("CA;F1;FE");
        d.rotulos = {QStringLiteral("Fecha:")};
        break;
    case 1249:
        d.etiquetas = QStringLiteral("L1;L2");
        d.entradas = QStringLiteral("SP1;CHK1");
        d.rotulos = {QStringLiteral("Número de copias"), QStringLiteral("Mostrar")};
        d.cajaUno = QStringLiteral("Código de barras");
        // From 0 to 6 copies, starting at 1. The step is left at the default of the structure.
        d.giroMinimo = 0, d.giroMaximo = 6, d.giroValor = 1;
        d.articulos = true;
        break;
    case 1251:
        d.etiquetas = QStringLiteral("L1");
        d.entradas = QStringLiteral("SP1");
        d.rotulos = {QStringLiteral("Copias por artículo")};
        // The copies go in pairs: 2, 4, 6, 8 or 10. Minimum, step and starting value must stay
        // even together, or the control would offer odd counts.
        d.giroMinimo = 2, d.giroMaximo = 10, d.giroPaso = 2, d.giroValor = 2;
        d.articulos = true;
        break;
    case 1252:
        // The fourth place is empty because CHK1 carries its own caption, cajaUno. The empty
        // fourth text below keeps "Existencias a la fecha" in the fifth place, where L5 looks for
        // it.
        d.etiquetas = QStringLiteral("L1;L2;L3;;L5;FE");
        d.entradas = QStringLiteral("C1;SP1;CC1;CHK1;F1;FE");
        d.rotulos = {QStringLiteral("Ordenar por:"), QStringLiteral("Número de conteos:"), QStringLiteral("Mostrar:"),
                     QString(), QStringLiteral("Existencias a la fecha")};
        d.listas = {{QStringLiteral("Clasificación"), QStringLiteral("Producto"), QStringLiteral("Referencia"),
                     QStringLiteral("Ubicación")}};
        d.elegidos = {0};
        d.giroMinimo = 1, d.giroMaximo = 3, d.giroValor = 1;
        d.marcables = {QStringLiteral("Producto"), QStringLiteral("Referencia"), QStringLiteral("Ubicación"),
                       QStringLiteral("Código de Barras")};
        // Indexes into marcables, so "Producto" starts checked.
        d.marcados = {0};
        d.cajaUno = QStringLiteral("Mostrar existencias");
        d.cajaUnoMarcada = true;
        d.articulos = true;
        break;
    case 1253:
        // The closing semicolon matters: it makes a sixth, empty label place facing CHK2, whose
        // caption is cajaDos.
        d.etiquetas = QStringLiteral("L1;L2;;L4;FE;");
        d.entradas = QStringLiteral("C1;CC1;CHK1;F1;FE;CHK2");
        d.rotulos = {QStringLiteral("Ordenar por:"), QStringLiteral("Mostrar:"), QString(),
                     QStringLiteral("Existencias a la fecha")};
        d.listas = {{QStringLiteral("Clasificación")}};
        d.elegidos = {0};
        d.marcables = {QStringLiteral("Producto"), QStringLiteral("Referencia"), QStringLiteral("Código de Barras")};
        // With "Producto" checked from the start, the opening state already passes
        // MostrarValido1253.
        d.marcados = {0};
        d.cajaUno = QStringLiteral("Mostrar existencias");
        d.cajaUnoMarcada = true;
        d.cajaDos = QStringLiteral("Solo productos con existencia");
        d.articulos = true;
        break;
    // An option with no case here is marked as having no parameters, and its other members keep
    // their defaults.
    default: d.parametros = false; break;
    }
    return d;
}

// Rows are 25 apart; labels stand at x 4 and inputs at x 160, 4 higher than their label. Row 3
// gives (4, 75) for the label and (160, 71) for the input, while row 0 would give an input a y of
// -4.
QPoint PosicionControl(bool etiqueta, int fila) { return etiqueta ? QPoint(4, 25 * fila) : QPoint(160, 25 * fila - 4); }

// ---- Checks -------------------------------------------------------------------------------

bool HayVentas(fb::Transaction& tr, qint32 almacen, const QDate& primero, const QDate& ultimo) {
    // The answer covers both end days whole. If ultimo is before primero by a day or more, the
    // range is empty and the result is false.
    return EnTransaccion(tr, [&] {
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT FIRST 1 1 FROM MOVIMIENTOM WHERE ALMACEN = :ALMACEN AND FECHA >= :DESDE AND "
                                   "FECHA < :HASTA"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
        Periodo(q, primero, ultimo);
        return HayFilas(q);
    });
}

bool TurnoRegistrado(fb::Transaction& tr, qint32 almacen, const QDate& fecha, qint32 turno, qint32 caja,
                     qint32 usuario) {
    return EnTransaccion(tr, [&] {
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT FIRST 1 1 FROM BITACORA_TURNOS WHERE ALMACEN = :ALMACEN AND FECHA >= :DESDE "
                                   "AND FECHA < :HASTA AND TURNO = :TURNO AND CAJA = :CAJA AND USUARIO = :USUARIO"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
        // The same day at both ends narrows the search to that one day; store, shift, register and
        // user must then all match in a single row.
        Periodo(q, fecha, fecha);
        q.ParamByName(QStringLiteral("TURNO")).SetInteger(turno);
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
        q.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
        return HayFilas(q);
    });
}

bool HayRetiros(fb::Transaction& tr, qint32 almacen, qint32 caja, const QDate& primero, const QDate& ultimo) {
    return EnTransaccion(tr, [&] {
        fb::Query q(
            tr.DB(), tr,
            QStringLiteral("SELECT FIRST 1 1 FROM RETIRO_PARCIALM WHERE ALMACEN = :ALMACEN AND CAJA = :CAJA AND "
                           "FECHA_HORA >= :DESDE AND FECHA_HORA < :HASTA"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
        // FECHA_HORA carries a time, so the exclusive upper end is what keeps the withdrawals of
        // the last day, whatever their hour.
        Periodo(q, primero, ultimo);
        return HayFilas(q);
    });
}

// The entries are positions as text, read against the marcables of option 1253: "1" is the
// reference and "2" the bar code, which may not go together. So {"0","1"} and {"2"} pass, while {}
// and {"0","1","2"} do not.
bool MostrarValido1253(const QStringList& marcados) {
    // Nothing checked leaves the list without its text column.
    return !marcados.isEmpty() && !(marcados.contains(QStringLiteral("1")) && marcados.contains(QStringLiteral("2")));
}

// ---- Selection lists and the article tree --------------------------------------------------

void LeerTurnosDia(fb::Transaction& tr, const QDate& fecha, datos::TClientDataSet& destino) {
    // DISTINCT folds repeated log entries into one row per register, user and shift. The inner
    // joins drop an entry whose register, shift or user no longer exists. ORDER BY 1, 3, 2 counts
    // selected columns, which sorts by register, then shift, then user.
    EnTransaccion(tr, [&] {
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT DISTINCT B.CAJA COD_CAJA, B.USUARIO COD_USUARIO, B.TURNO COD_TURNO, "
                                   "C.DESCRIPCION CAJA, T.NOMBRE TURNO, TRIM(U.NOMBRES) || ' ' || TRIM(U.APELLIDOS) "
                                   "CAJERO FROM BITACORA_TURNOS B INNER JOIN CAJA C ON (C.CODIGO = B.CAJA) INNER JOIN "
                                   "TURNO T ON (T.CODIGO = B.TURNO) INNER JOIN USUARIO U ON (U.CODIGO = B.USUARIO) "
                                   "WHERE B.FECHA >= :DESDE AND B.FECHA < :HASTA ORDER BY 1, 3, 2"));
        Periodo(q, fecha, fecha);
        q.ExecQuery();
        // The old rows are dropped only after the statement has run, so an error in it leaves
        // destino as it was.
        destino.Close();
        destino.CargarConsulta(q);
        return 0;
    });
}

void LeerCajasRango(fb::Transaction& tr, const QDate& desde, const QDate& hasta, datos::TClientDataSet& destino) {
    EnTransaccion(tr, [&] {
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT DISTINCT B.CAJA, C.DESCRIPCION FROM BITACORA_TURNOS B INNER JOIN CAJA C ON "
                                   "(C.CODIGO = B.CAJA) WHERE B.FECHA >= :DESDE AND B.FECHA < :HASTA ORDER BY 1"));
        // The days are bound whole, as in LeerTurnosDia, and DISTINCT lists a register once
        // however many shifts it had in the range.
        Periodo(q, desde, hasta);
        q.ExecQuery();
        destino.Close();
        destino.CargarConsulta(q);
        return 0;
    });
}

// The tree is stored flat: each row has its key in CODIGO and the key of the row above it in
// PADRE. Classes hang from their parent class or from the root "-1", and articles hang from their
// class. Any previous contents of destino are discarded before the reading starts, so a failed
// read does not bring them back.
void LeerArticulosClasificacion(fb::Transaction& tr, datos::TClientDataSet& destino) {
    destino.Close();
    // Without this, a second load into the same dataset would define the fields again on top of
    // the first ones.
    destino.ClearFields();
    destino.AddField(QStringLiteral("CODIGO"), ftString, 80);
    destino.AddField(QStringLiteral("DESCRIPCION"), ftString, 300);
    destino.AddField(QStringLiteral("PADRE"), ftString, 80);
    destino.AddField(QStringLiteral("CODIGO_ARTICULO"), ftInteger);
    destino.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    destino.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    destino.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    destino.AddField(QStringLiteral("UNIDAD"), ftString, 20);
    destino.AddField(QStringLiteral("TIPO_CODIGO_BARRAS"), ftString, 22);
    destino.AddField(QStringLiteral("TARIFA_IVA"), ftCurrency);
    destino.AddField(QStringLiteral("PRECIO_UNITARIO"), ftCurrency);
    // Rows are walked in order of CODIGO, not in the order they are appended, so it does no harm
    // that the root is added after the classes.
    destino.SetIndexFieldNames(QStringLiteral("CODIGO"));
    destino.CreateDataSet();
    // Appends a row and leaves it open for editing: each call must be followed by Post. That gap
    // lets the article loop overwrite the defaults. Classes and the root keep them, so their
    // article code is 0 and no column is left null.
    auto fila = [&destino](const QString& codigo, const QString& descripcion, const QString& padre) {
        destino.Append();
        destino.FieldByName(QStringLiteral("CODIGO")).SetAsString(codigo);
        destino.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(descripcion);
        destino.FieldByName(QStringLiteral("PADRE")).SetAsString(padre);
        for (const char* c : {"CODIGO_ARTICULO", "SUBCODIGO"})
            destino.FieldByName(QString::fromLatin1(c)).SetAsInteger(0);
        for (const char* c : {"TARIFA_IVA", "PRECIO_UNITARIO"})
            destino.FieldByName(QString::fromLatin1(c)).SetAsCurrency(Moneda());
        for (const char* c : {"REFERENCIA", "CODIGO_BARRAS", "UNIDAD", "TIPO_CODIGO_BARRAS"})
            destino.FieldByName(QString::fromLatin1(c)).SetAsString(QString());
    };
    EnTransaccion(tr, [&] {
        fb::Query clases(tr.DB(), tr,
                         QStringLiteral("SELECT C.CODIGO, C.DESCRIPCION, S.PADRE FROM CLASIFICACION C LEFT JOIN "
                                        "SUBCLASIFICACIONES S ON (S.CLASIFICACION = C.CODIGO)"));
        for (clases.ExecQuery(); !clases.Eof(); clases.Next()) {
            // The LEFT JOIN keeps classes that have no parent entry; their PADRE comes back blank
            // and is turned into "-1", which hangs them from the root. Trimming matters because
            // these texts are keys and must match exactly.
            const QString padre = clases.FieldByName(QStringLiteral("PADRE")).AsString().trimmed();
            fila(clases.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed(),
                 clases.FieldByName(QStringLiteral("DESCRIPCION")).AsString(),
                 padre.isEmpty() ? QStringLiteral("-1") : padre);
            destino.Post();
        }
        // The root has an empty parent, which ends the chain upwards. Its key must stay equal to
        // the "-1" given to the classes without a parent.
        fila(QStringLiteral("-1"), QStringLiteral("Todos los articulos"), QString());
        destino.Post();
        // The subcode of an article is the code of its unit, which is what the join relies on. An
        // article whose subcode has no unit is not listed.
        fb::Query productos(tr.DB(), tr,
                            QStringLiteral("SELECT P.CLASIFICACION, P.CODIGO, P.SUBCODIGO, P.NOMBRE, U.NOMBRE UNIDAD, "
                                           "P.REFERENCIA, P.CODIGO_BARRAS, P.TIPO_CODIGO_BARRAS, P.TARIFA_IVA, "
                                           "P.PRECIO_UNITARIO FROM PRODUCTO P INNER JOIN UNIDAD U ON (U.CODIGO = "
                                           "P.SUBCODIGO)"));
        for (productos.ExecQuery(); !productos.Eof(); productos.Next()) {
            // Reads from the row the query stands on, so its result changes with Next. The trim
            // lets pieces be joined into a key without blanks inside.
            auto texto = [&productos](const char* c) {
                return productos.FieldByName(QString::fromLatin1(c)).AsString().trimmed();
            };
            const QString clase = texto("CLASIFICACION");
            // The key is class, code and subcode run together: class "0102", code 15 and subcode 3
            // give "0102153" under the parent "0102". The caption adds the unit in brackets, since
            // the same name can appear with several units.
            fila(clase + texto("CODIGO") + texto("SUBCODIGO"),
                 texto("NOMBRE") + QStringLiteral(" [") + texto("UNIDAD") + u']', clase);
            // From here the zeros and blanks set by fila are replaced with the article's own
            // values, before the row is posted.
            destino.FieldByName(QStringLiteral("CODIGO_ARTICULO"))
                .SetAsInteger(productos.FieldByName(QStringLiteral("CODIGO")).AsInteger());
            destino.FieldByName(QStringLiteral("SUBCODIGO"))
                .SetAsInteger(productos.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger());
            for (const char* c : {"REFERENCIA", "CODIGO_BARRAS", "UNIDAD", "TIPO_CODIGO_BARRAS"})
                destino.FieldByName(QString::fromLatin1(c)).SetAsString(texto(c));
            for (const char* c : {"TARIFA_IVA", "PRECIO_UNITARIO"})
                destino.FieldByName(QString::fromLatin1(c))
                    .SetAsCurrency(productos.FieldByName(QString::fromLatin1(c)).AsMoneda());
            destino.Post();
        }
        return 0;
    });
    // Leaves the cursor on the first row in key order instead of on the last one posted.
    destino.First();
}

// ---- The output page ----------------------------------------------------------------------------

const QStringList& TiposArchivo() {
    // The position in this list is the file type number that FormatoTipoArchivo and
    // ExtensionTipoArchivo take, so a new type must go in the same place in all three.
    static const QStringList tipos{QStringLiteral("Texto (*.txt)"), QStringLiteral("PDF (*.pdf)"),
                                   QStringLiteral("HTML (*.html)"), QStringLiteral("Hoja MS Excel (*.xls)"),
                                   QStringLiteral("CSV (*.csv)")};
    return tipos;
}

impresion::FormatoInforme FormatoTipoArchivo(int tipo) {
    using impresion::FormatoInforme;
    // Type 1 has no case of its own: it falls to the default with any unknown number, and both
    // give PDF.
    switch (tipo) {
    case 0: return FormatoInforme::Texto;
    case 2: return FormatoInforme::Internet;
    case 3: return FormatoInforme::Hoja;
    case 4: return FormatoInforme::Csv;
    default: return FormatoInforme::Pdf;
    }
}

QString ExtensionTipoArchivo(int tipo) {
    static const QStringList extensiones{QStringLiteral("txt"), QStringLiteral("pdf"), QStringLiteral("html"),
                                         QStringLiteral("xlsx"), QStringLiteral("csv")};
    // value() also covers a negative or too large number, falling back to "pdf" in agreement with
    // FormatoTipoArchivo.
    return extensiones.value(tipo, QStringLiteral("pdf"));
}

QString RutaConExtension(const QString& ruta, int tipo) {
    // Only the part after the last slash is examined, so a dot in a folder does not count:
    // "/tmp/v1.2/ventas" with type 4 becomes "/tmp/v1.2/ventas.csv". A name that has a dot is kept
    // as typed even if it disagrees with the type, and an empty path stays empty.
    const QString nombre = ruta.section(u'/', -1);
    return nombre.contains(u'.') || ruta.isEmpty() ? ruta : ruta + u'.' + ExtensionTipoArchivo(tipo);
}

impresion::FormatoInforme FormatoTipoCorreo(int tipo) {
    using impresion::FormatoInforme;
    // Mail types have a numbering of their own and must not be mixed with file types: 3 is text
    // here but the spreadsheet in FormatoTipoArchivo.
    static const FormatoInforme formatos[] = {FormatoInforme::Reporte, FormatoInforme::Hoja, FormatoInforme::Internet,
                                              FormatoInforme::Texto,   FormatoInforme::Csv,  FormatoInforme::Pdf};
    // The 6 is the length of the array above and must grow with it; a number outside it gives the
    // report format.
    return tipo >= 0 && tipo < 6 ? formatos[tipo] : FormatoInforme::Reporte;
}

// Holds the size between 4 and 14 points: 3 becomes 4, 9 stays and 20 becomes 14.
int TamanoFuenteReporte(int puntos) { return std::clamp(puntos, 4, 14); }

QString TituloReporte(const QString& textoMenu) { return kPrefijoTitulo + textoMenu; }

void ConfigurarInforme(impresion::TInformeBandas& informe, const TConfiguracion& configuracion) {
    using impresion::ClaseBanda;
    informe.Horizontal = configuracion.horizontal;
    // The title band prints on page 1 in place of the page header.
    informe.PieEnUltimaPagina = false;
    informe.Titulo = TituloReporte(configuracion.textoMenu);
    informe.EncabezadoPagina.Habilitada = configuracion.imprimirTitulos;
    // A copy, so limiting the size does not alter the caller's configuration. The cast to int
    // drops any fraction before the limit is applied.
    impresion::TFuenteBanda fuente = configuracion.fuente;
    fuente.puntos = TamanoFuenteReporte(int(fuente.puntos));
    // The chosen font reaches the body bands listed here; the title and page header are not among
    // them and take the sizes given in PonerMarcoInforme. Bold is set after the font so that it
    // has the last word on the summary and the column headings.
    for (ClaseBanda clase : {ClaseBanda::Detalle, ClaseBanda::Resumen, ClaseBanda::SubDetalle,
                             ClaseBanda::EncabezadoColumnas, ClaseBanda::Hija})
        informe.AsignarFuente(clase, fuente);
    for (ClaseBanda clase : {ClaseBanda::Resumen, ClaseBanda::EncabezadoColumnas})
        informe.AsignarNegrita(clase, true);
}

void PonerMarcoInforme(impresion::TInformeBandas& informe, const QString& empresa, const QString& nit,
                       const QString& nombre, const QString& encabezado, double ancho) {
    using impresion::TBandaInforme;
    const auto izquierda = Qt::AlignLeft | Qt::AlignVCenter, derecha = Qt::AlignRight | Qt::AlignVCenter,
               centro = Qt::AlignHCenter | Qt::AlignVCenter;
    // Passed to Valor as a function rather than a text, because the page number is not known while
    // the bands are being built. It holds informe by reference, so the report must stay alive and
    // in place while it prints.
    const auto pagina = [&informe] { return informe.EtiquetaPagina(); };
    informe.TextoPaginaUnica = QStringLiteral("Página Unica");
    TBandaInforme& t = informe.BandaTitulo;
    // The last line of the band runs from 60 to 76, which fits in this height; another line needs
    // a taller band.
    t.Alto = 80;
    t.Texto(QRectF(0, 0, ancho, 20), empresa, centro, true, 11);
    t.Texto(QRectF(0, 20, ancho, 18), nit, centro, false, 9);
    t.Texto(QRectF(0, 40, ancho, 18), nombre, centro, true, 10);
    t.Valor(QRectF(ancho - 200, 60, 200, 16), pagina, derecha, false, 8);
    TBandaInforme& e = informe.EncabezadoPagina;
    e.Alto = 44;
    e.Texto(QRectF(0, 0, ancho, 20), encabezado, centro, true, 10);
    // The name stops 200 short of the right edge to leave room for the page number on the same
    // line: with a width of 700 it takes 0 to 500 and the number 500 to 700.
    e.Texto(QRectF(0, 20, ancho - 200, 18), nombre, izquierda, true, 9);
    e.Valor(QRectF(ancho - 200, 20, 200, 18), pagina, derecha, false, 8);
}

TEmpresaInforme EmpresaDeAlmacen(fb::Transaction& tr, qint32 almacen) {
    // This read does not go through EnTransaccion, so starting and ending the transaction is left
    // to the caller.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT DESCRIPCION, IDENTIFICACION, VERIFICACION FROM ALMACEN WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(almacen);
    q.ExecQuery();
    // An unknown store gives a default result; the leading true below is set only when a row was
    // found.
    if (q.Eof())
        return {};
    return {true, q.FieldByName(QStringLiteral("DESCRIPCION")).AsString().trimmed(),
            NitCompleto(q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString(),
                        q.FieldByName(QStringLiteral("VERIFICACION")).AsString())};
}

// ---- Destinations -------------------------------------------------------------------------------

Resultado EnviarSalida(impresion::TInformeBandas& informe, impresion::TDocumentoPaginas& documento,
                       const TSalida& salida, fb::Transaction& tr, TFrmSendMail& envio) {
    const QString titulo = informe.Titulo;
    switch (salida.destino) {
    // For the screen the pages are only recorded; showing documento is left to the caller.
    case Destino::Pantalla: informe.Grabar(documento); return Resultado::Hecho;
    case Destino::Archivo:
        // Recording comes first because the export works from documento, not from the bands.
        informe.Grabar(documento);
        impresion::ExportarInforme(documento, titulo, FormatoTipoArchivo(salida.tipoArchivo), salida.ruta);
        MensajeDlg(kMensajeImpresionFinalizada, kTituloBackroom, mtCustom, mbOK);
        return Resultado::Hecho;
    case Destino::Correo: {
        // The recipient and path are checked before anything is recorded, so a missing one costs
        // no report run and writes no file. Incompleto tells the caller that data is lacking, as
        // distinct from a failed delivery.
        if (salida.para.trimmed().isEmpty()) {
            MensajeDlg(kMensajeSinPara, {}, mtWarning, mbOK);
            return Resultado::Incompleto;
        }
        if (salida.rutaCorreo.trimmed().isEmpty()) {
            MensajeDlg(kMensajeSinRuta, {}, mtWarning, mbOK);
            return Resultado::Incompleto;
        }
        // The file is written before the server is looked up, so it remains at rutaCorreo even
        // when the mail then fails. It has to exist by the time EnviarInformeCorreo receives its
        // path.
        informe.Grabar(documento);
        impresion::ExportarInforme(documento, titulo, FormatoTipoCorreo(salida.tipoCorreo), salida.rutaCorreo);
        // Without a server nothing goes out: that is no mail sent.
        bool servidor = false;
        // A database error while reading the mail parameters is treated like a blank host and ends
        // in the same failure message; other exceptions pass through to the caller.
        try {
            servidor = !LeerParametrosCorreo(tr).host.trimmed().isEmpty();
        } catch (const fb::Error&) {
            servidor = false;
        }
        if (!servidor) {
            MensajeDlg(kMensajeCorreoFallido + salida.para, {}, mtError, mbOK);
            return Resultado::Fallido;
        }
        if (!impresion::EnviarInformeCorreo(tr, envio, salida.para, salida.asunto, salida.mensaje, salida.rutaCorreo,
                                            kMensajeCorreoFallido))
            return Resultado::Fallido;
        MensajeDlg(kMensajeCorreoEnviado, kTituloBackroom, mtCustom, mbOK);
        return Resultado::Hecho;
    }
    case Destino::Impresora: {
        impresion::TImpresora& impresora = impresion::Impresora();
        // Must come before the settings are read and written, since they are those of the selected
        // printer.
        impresora.SeleccionarIndice(salida.impresora);
        impresion::TAjustesImpresora ajustes;
        // The settings are written back only when they could be read and the orientation differs,
        // so the printer's other values are kept and a failed read never overwrites them with
        // defaults.
        if (impresora.LeerAjustes(ajustes) && ajustes.horizontal != informe.Horizontal) {
            ajustes.horizontal = informe.Horizontal;
            impresora.AsignarAjustes(ajustes);
        }
        informe.Grabar(documento);
        // Zero or negative copies print one.
        const int copias = std::max(1, salida.copias);
        // The whole report is asked for with 0 and 0. A chosen range has both ends raised to at
        // least 1, so it can never be taken for that pair: 0 to 3 prints as 1 to 3.
        if (salida.todo)
            impresion::ImprimirInforme(documento, titulo, 0, 0, copias);
        else
            impresion::ImprimirInforme(documento, titulo, std::max(1, salida.desde), std::max(1, salida.hasta), copias);
        MensajeDlg(kMensajeImpresionFinalizada, kTituloBackroom, mtCustom, mbOK);
        return Resultado::Hecho;
    }
    }
    // Reached only if destino holds a value outside the four cases, as each of them returns.
    return Resultado::Fallido;
}

}  // namespace reportes
