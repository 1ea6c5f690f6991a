/*
 * Prints the lists for a physical inventory count: the chosen articles go into the work table
 * INVENTARIO_FISICO, come back joined to product and classification, and feed a banded report.
 * Both report classes fill, read and build in that order inside their constructor, on one
 * transaction that stays open until the destructor rolls it back. The bands hold callbacks that
 * read QryConteo row by row at print time, so the object has to outlive the printing. The group
 * headings depend on the rows arriving sorted by the group's text and on grupoAnterior_, which the
 * title band clears and the detail band updates.
 */
#include "backoffice/reports/UntPsInfoListaConteo.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/reports/LanzadorReportes.h"
#include "common/Formatos.h"
#include "platform/Reloj.h"

namespace {

using impresion::kAnchoInforme;
using impresion::kCentroInforme;
using impresion::kDerechaInforme;
using impresion::kIzquierdaInforme;
using impresion::kRenglonInforme;
using impresion::TBandaInforme;

// The roll's last column ends exactly here: 232 + 48 = 280.
constexpr double kAnchoTirilla = 280;
const QString kTitulo = QStringLiteral("Lista para conteo");
const QString kBlanco = QStringLiteral("__________");

QString Existencias(double valor) { return FormatFloat(QStringLiteral("#,##0.##"), valor); }

// The bands receive this function and not its text, so the clock is read when the band prints, not
// when the report is built.
QString FechaElaboracion() {
    return QStringLiteral("Fecha de elaboración ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), plataforma::Ahora());
}

}  // namespace

// The rows stay uncommitted because LeerListaConteo recognises them by the number of the
// transaction that wrote them. A commit or rollback between the two calls would give the read
// another number and an empty list. With no articles nothing is inserted.
void LlenarInventarioFisico(fb::Transaction& tr, const std::vector<TArticuloConteo>& articulos, const QDate& fecha) {
    if (!tr.InTransaction())
        tr.StartTransaction();
    fb::Query q(tr.DB(), tr,
                QStringLiteral("INSERT INTO INVENTARIO_FISICO (CODIGO_ARTICULO, SUBCODIGO, FECHA_EXISTENCIAS) VALUES "
                               "(:CODIGO, :SUBCODIGO, :FECHA)"));
    for (const TArticuloConteo& a : articulos) {
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(a.codigo);
        q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(a.subcodigo);
        q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
        // If one insert raises, the loop stops and the rows already written stay in the
        // transaction until its owner rolls it back.
        q.ExecQuery();
    }
}

// Assembles one SELECT from fixed pieces: the roll adds MARCA, the stock filter is optional and
// the ordering closes it. The inner join drops an article with no PRODUCTO row, while the left
// join keeps a product without classification, whose CLASIFICACION is then null.
void LeerListaConteo(fb::Transaction& tr, TOrdenConteo orden, bool soloConExistencia, bool tirilla,
                     datos::TClientDataSet& destino) {
    if (!tr.InTransaction())
        tr.StartTransaction();
    QString ordenSql;
    // Classification and location lead their own orderings because the bands print a heading
    // whenever that text differs from the previous row's; unsorted, the same group would be headed
    // several times. P.NOMBRE settles the ties.
    switch (orden) {
    case TOrdenConteo::Clasificacion: ordenSql = QStringLiteral("C.DESCRIPCION, P.NOMBRE"); break;
    case TOrdenConteo::Producto: ordenSql = QStringLiteral("P.NOMBRE"); break;
    case TOrdenConteo::Referencia: ordenSql = QStringLiteral("P.REFERENCIA, P.NOMBRE"); break;
    case TOrdenConteo::Ubicacion: ordenSql = QStringLiteral("P.UBICACION, P.NOMBRE"); break;
    }
    // The rows this transaction wrote, and no other: the ones another user's
    // open list holds are not visible anyway, and any row left committed by
    // an older program is not this list's.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CAST(COALESCE(I.EXISTENCIAS, 0) AS DOUBLE PRECISION) EXISTENCIAS, P.NOMBRE, "
                               "P.REFERENCIA, P.UBICACION, P.CODIGO_BARRAS, P.CLASIFICACION GRUPO, C.DESCRIPCION "
                               "CLASIFICACION") +
                    (tirilla ? QStringLiteral(", CAST('N' AS CHAR(1)) MARCA") : QString()) +
                    QStringLiteral(" FROM INVENTARIO_FISICO I INNER JOIN PRODUCTO P ON (P.CODIGO = I.CODIGO_ARTICULO "
                                   "AND P.SUBCODIGO = I.SUBCODIGO) LEFT JOIN CLASIFICACION C ON (C.CODIGO = "
                                   "P.CLASIFICACION) WHERE I.RDB$RECORD_VERSION = CURRENT_TRANSACTION") +
                    (soloConExistencia ? QStringLiteral(" AND COALESCE(I.EXISTENCIAS, 0) <> 0") : QString()) +
                    QStringLiteral(" ORDER BY ") + ordenSql);
    q.ExecQuery();
    destino.Close();
    // The query is local and closes next, so destino has to be loaded first; from then on the
    // bands work on destino alone.
    destino.CargarConsulta(q);
    q.Close();
    destino.First();
}

// Works in two steps: a list of candidates in the ordering's sequence, hidden ones included, and a
// walk that places the visible ones. With the default parameters the name takes 0 to 190, the
// count 195 to 255 and the stock 260 to 320. Name first, with everything checked and three counts,
// the row is 715 wide.
std::vector<TColumnaConteo> ColumnasListaConteo(const TParametrosListaConteo& p) {
    struct Columna {
        QString titulo, campo;
        double ancho;
        bool visible;
    };
    const Columna nombre{QStringLiteral("Nombre del artículo"), QStringLiteral("NOMBRE"), 190, p.producto};
    const Columna referencia{QStringLiteral("Referencia"), QStringLiteral("REFERENCIA"), 85, p.referencia};
    const Columna ubicacion{QStringLiteral("Ubicación"), QStringLiteral("UBICACION"), 75, p.ubicacion};
    const Columna barras{QStringLiteral("Cód Barras"), QStringLiteral("CODIGO_BARRAS"), 90, p.codigoBarras};
    const Columna existencias{QStringLiteral("Existencias"), QStringLiteral("EXISTENCIAS"), 60, p.existencias};
    // Each column with the gap before it.
    std::vector<std::pair<Columna, double>> orden;
    if (p.orden == TOrdenConteo::Referencia)
        orden = {{referencia, 0}, {nombre, 2}, {barras, 2}, {ubicacion, 5}};
    else if (p.orden == TOrdenConteo::Clasificacion && !p.producto)
        orden = {{referencia, 0}, {nombre, 10}, {ubicacion, 10}};
    else
        orden = {{nombre, 0}, {referencia, 5}, {ubicacion, 5}};
    // All three counts are candidates and conteos decides which show: 2 shows the first two, 0
    // none, and more than 3 still gives three. Their empty field name is what makes Construir
    // print a blank to write on.
    for (int k = 1; k <= 3; ++k)
        orden.push_back({{QStringLiteral("Conteo %1").arg(k), {}, 60, k <= p.conteos}, 5});
    // The reference ordering has already placed the barcode beside the name; adding it here as
    // well would print it twice.
    if (p.orden != TOrdenConteo::Referencia)
        orden.push_back({barras, 5});
    orden.push_back({existencias, 5});

    std::vector<TColumnaConteo> r;
    double x = 0;
    for (const auto& [c, hueco] : orden) {
        if (!c.visible)
            continue;
        // The gap counts only when something stands to the left, so the first visible column
        // starts at 0 whichever it is. A hidden column takes neither width nor gap: by reference,
        // with the reference unchecked, the name starts at 0 and not at 2.
        if (!r.empty())
            x += hueco;
        r.push_back({c.titulo, c.campo, QRectF(x, 0, c.ancho, kRenglonInforme)});
        x += c.ancho;
    }
    return r;
}

// A code joined to the name never passes 60 characters: 40 of the code, one blank and 19 of the
// name. Reference and barcode checked together are not a valid choice and give an empty text.
QString TextoTirilla(const TParametrosListaConteo& p, const QString& nombre, const QString& referencia,
                     const QString& codigoBarras) {
    if (p.referencia && p.codigoBarras)
        return {};
    const QString corto = nombre.trimmed().left(19);
    if (p.referencia)
        return p.producto ? referencia.trimmed().left(40) + u' ' + corto : referencia.trimmed().left(40);
    if (p.codigoBarras)
        return p.producto ? codigoBarras.trimmed().left(40) + u' ' + corto : codigoBarras.trimmed().left(60);
    return p.producto ? nombre.trimmed().left(60) : QString();
}

// ---- The list on sheets ------------------------------------------------------------------------------

TFrmPsInfoListaConteo::TFrmPsInfoListaConteo(TDMGlobal& modulo, const std::vector<TArticuloConteo>& articulos,
                                             const TParametrosListaConteo& parametros)
    : transaccion_(modulo),
      parametros_(parametros) {
    // The rows must be written before they are read, and on the same transaction. If a step
    // raises, this class's destructor does not run, since the object was never finished; the
    // members already built are destroyed, transaccion_ among them.
    LlenarInventarioFisico(transaccion_.Transaccion(), articulos, parametros_.fechaExistencias);
    // Both flags go as false: on sheets soloConExistencia has no effect and products with zero
    // stock are listed.
    LeerListaConteo(transaccion_.Transaccion(), parametros_.orden, false, false, QryConteo);
    filas_ = QryConteo.RecordCount();
    Construir();
}

// An exception leaving a destructor would end the program, so a rollback that raises
// plataforma::Error stops here. The test covers a transaction that a caller has already ended
// through Transaccion().
TFrmPsInfoListaConteo::~TFrmPsInfoListaConteo() {
    try {
        if (transaccion_.Transaccion().InTransaction())
            transaccion_.Transaccion().Rollback();
    } catch (const plataforma::Error&) {
        // The connection is gone: so is everything the list wrote.
    }
}

// Describes the report without printing it. The callbacks capture this and copies of the local
// lambdas and strings, because the locals are gone when the report runs; the object must stay at
// the same address until then.
void TFrmPsInfoListaConteo::Construir() {
    informe_.Titulo = kTitulo;
    informe_.Datos = &QryConteo;
    // The company's heading comes as lines separated by a carriage return. A missing line gives an
    // empty string through value(), so a heading of one line or none needs no check.
    const QStringList empresa = parametros_.encabezadoDosLineas.split(u'\r', Qt::SkipEmptyParts);
    reportes::PonerMarcoInforme(informe_, empresa.value(0), empresa.value(1), kTitulo,
                                parametros_.encabezadoUnaLinea.trimmed(), kAnchoInforme);
    informe_.EncabezadoPagina.Habilitada = parametros_.imprimirTitulos;
    // Every pass starts with no group printed.
    informe_.BandaTitulo.AntesDeImprimir = [this](TBandaInforme&) { grupoAnterior_.clear(); };

    // Captions and rows use these same frames, which keeps each column under its title.
    const std::vector<TColumnaConteo> columnas = ColumnasListaConteo(parametros_);
    TBandaInforme& c = informe_.EncabezadoColumnas;
    c.Alto = kRenglonInforme + 6;
    for (const TColumnaConteo& col : columnas)
        c.Texto(col.marco, col.titulo, col.campo == u"EXISTENCIAS" ? kDerechaInforme : kIzquierdaInforme, true);
    c.Linea(0, kRenglonInforme + 2, kAnchoInforme);

    const auto texto = [this](const QString& campo) { return QryConteo.FieldByName(campo).AsString().trimmed(); };
    // By product or by reference the rows share no group, so the heading stays disabled for all of
    // them.
    const bool agrupado =
        parametros_.orden == TOrdenConteo::Clasificacion || parametros_.orden == TOrdenConteo::Ubicacion;
    const QString campoGrupo =
        parametros_.orden == TOrdenConteo::Ubicacion ? QStringLiteral("UBICACION") : QStringLiteral("CLASIFICACION");
    // Nothing of its own: its children are the group header, where the
    // group changes, and the line.
    TBandaInforme& d = informe_.Detalle;
    d.Alto = 0;
    // Runs before each row and decides whether the heading prints: with classifications A, A, B it
    // does at the first and third rows. The null test marks the start of a pass. Qt holds a null
    // and an empty string to be equal, so the comparison alone would lose the heading of a first
    // group without text.
    d.AntesDeImprimir = [this, texto, agrupado, campoGrupo](TBandaInforme& b) {
        const QString grupo = texto(campoGrupo);
        b.Hijas[0].Habilitada = agrupado && (grupoAnterior_.isNull() || grupo != grupoAnterior_);
        // An empty group is kept as a non-null string; left null, it would look like the start of
        // the pass and repeat the heading on every row of that group.
        grupoAnterior_ = grupo.isNull() ? QStringLiteral("") : grupo;
    };
    TBandaInforme grupo;
    grupo.Alto = kRenglonInforme + 6;
    grupo.Texto(
        QRectF(0, 4, 80, kRenglonInforme),
        parametros_.orden == TOrdenConteo::Ubicacion ? QStringLiteral("Ubicación:") : QStringLiteral("Clasificación:"),
        kIzquierdaInforme, true);
    grupo.Valor(
        QRectF(82, 4, kAnchoInforme - 82, kRenglonInforme), [texto, campoGrupo] { return texto(campoGrupo); },
        kIzquierdaInforme, true);
    TBandaInforme linea;
    linea.Alto = kRenglonInforme + 4;
    for (const TColumnaConteo& col : columnas) {
        const QRectF marco = col.marco.translated(0, 2);
        if (col.campo.isEmpty())
            linea.Texto(marco, kBlanco, kIzquierdaInforme);
        else if (col.campo == u"EXISTENCIAS")
            linea.Valor(
                marco, [this] { return Existencias(QryConteo.FieldByName(QStringLiteral("EXISTENCIAS")).AsFloat()); },
                kDerechaInforme);
        else
            linea.Valor(
                marco, [texto, campo = col.campo] { return texto(campo); }, kIzquierdaInforme);
    }
    // The heading has to be pushed first, since AntesDeImprimir switches Hijas[0]; in the other
    // order it would hide lines instead of headings.
    d.Hijas.push_back(std::move(grupo));
    d.Hijas.push_back(std::move(linea));

    TBandaInforme& r = informe_.Resumen;
    r.Alto = kRenglonInforme + 8;
    r.Linea(0, 2, kAnchoInforme);
    r.Texto(QRectF(0, 6, 130, kRenglonInforme), QStringLiteral("No total de artículos: "), kIzquierdaInforme, true);
    r.Valor(
        QRectF(130, 6, 80, kRenglonInforme), [this] { return QString::number(filas_); }, kIzquierdaInforme, true);

    TBandaInforme& p = informe_.PiePagina;
    p.Alto = kRenglonInforme + 4;
    p.Valor(QRectF(0, 4, kAnchoInforme, kRenglonInforme), FechaElaboracion, kIzquierdaInforme);
}

// ---- The roll list ------------------------------------------------------------------------------------

TFrmPsInfoListaConteoTirilla::TFrmPsInfoListaConteoTirilla(TDMGlobal& modulo,
                                                           const std::vector<TArticuloConteo>& articulos,
                                                           const TParametrosListaConteo& parametros)
    : transaccion_(modulo),
      parametros_(parametros) {
    // Always by classification.
    parametros_.orden = TOrdenConteo::Clasificacion;
    // The same steps as on sheets, except that here soloConExistencia does filter and MARCA is
    // read too.
    LlenarInventarioFisico(transaccion_.Transaccion(), articulos, parametros_.fechaExistencias);
    LeerListaConteo(transaccion_.Transaccion(), TOrdenConteo::Clasificacion, parametros_.soloConExistencia, true,
                    QryConteo);
    Construir();
}

TFrmPsInfoListaConteoTirilla::~TFrmPsInfoListaConteoTirilla() {
    try {
        if (transaccion_.Transaccion().InTransaction())
            transaccion_.Transaccion().Rollback();
    } catch (const plataforma::Error&) {
        // The connection is gone: so is everything the list wrote.
    }
}

// The layout is fixed, unlike the sheets': one text column, one count and the optional stock,
// whatever conteos and ubicacion say.
void TFrmPsInfoListaConteoTirilla::Construir() {
    informe_.Titulo = kTitulo;
    informe_.Datos = &QryConteo;
    const QStringList empresa = parametros_.encabezadoDosLineas.split(u'\r', Qt::SkipEmptyParts);
    // The title and, once, the column header: a roll has no pages to head.
    TBandaInforme& t = informe_.BandaTitulo;
    // The last line ends at 38 + 18 = 56, which leaves 6 before the captions.
    t.Alto = 62;
    t.Texto(QRectF(0, 0, kAnchoTirilla, 18), empresa.value(0), kCentroInforme, true, 10);
    t.Texto(QRectF(0, 18, kAnchoTirilla, 16), empresa.value(1), kCentroInforme, false, 8);
    t.Texto(QRectF(0, 38, kAnchoTirilla, 18), kTitulo, kCentroInforme, true, 10);
    // Another pass over the report starts again from a null group, so its first row prints its
    // heading.
    informe_.BandaTitulo.AntesDeImprimir = [this](TBandaInforme&) { grupoAnterior_.clear(); };

    // Text from 0 to 170, count from 174 to 229, stock from 232 to 280. Without the stock its
    // space stays blank; the others do not widen.
    const QRectF kTexto(0, 0, 170, kRenglonInforme), kConteo(174, 0, 55, kRenglonInforme),
        kExistencias(232, 0, 48, kRenglonInforme);
    TBandaInforme encabezado;
    encabezado.Alto = kRenglonInforme + 6;
    // Only the name alone is titled "Artículo".
    if (parametros_.producto && !parametros_.referencia && !parametros_.codigoBarras)
        encabezado.Texto(kTexto, QStringLiteral("Artículo"), kIzquierdaInforme, true);
    encabezado.Texto(kConteo, QStringLiteral("Conteo"), kIzquierdaInforme, true);
    if (parametros_.existencias)
        encabezado.Texto(kExistencias, QStringLiteral("Existencias"), kDerechaInforme, true);
    encabezado.Linea(0, kRenglonInforme + 2, kAnchoTirilla);
    t.Hijas.push_back(std::move(encabezado));

    const auto texto = [this](const char* campo) {
        return QryConteo.FieldByName(QLatin1String(campo)).AsString().trimmed();
    };
    TBandaInforme& d = informe_.Detalle;
    d.Alto = 0;
    // The roll is grouped in every case, so only the change of classification counts. Null again
    // means the start of the pass, and an empty string a product without classification.
    d.AntesDeImprimir = [this, texto](TBandaInforme& b) {
        const QString grupo = texto("CLASIFICACION");
        b.Hijas[0].Habilitada = grupoAnterior_.isNull() || grupo != grupoAnterior_;
        grupoAnterior_ = grupo.isNull() ? QStringLiteral("") : grupo;
    };
    TBandaInforme grupo;
    grupo.Alto = kRenglonInforme + 4;
    grupo.Texto(QRectF(0, 4, 80, kRenglonInforme), QStringLiteral("Clasificación:"), kIzquierdaInforme, true);
    grupo.Valor(
        QRectF(82, 4, kAnchoTirilla - 82, kRenglonInforme), [texto] { return texto("CLASIFICACION"); },
        kIzquierdaInforme, true);
    TBandaInforme linea;
    linea.Alto = kRenglonInforme + 4;
    linea.Valor(
        kTexto.translated(0, 2),
        [this, texto] {
            return TextoTirilla(parametros_, texto("NOMBRE"), texto("REFERENCIA"), texto("CODIGO_BARRAS"));
        },
        kIzquierdaInforme);
    linea.Texto(kConteo.translated(0, 2), kBlanco, kIzquierdaInforme);
    if (parametros_.existencias)
        linea.Valor(
            kExistencias.translated(0, 2),
            [this] { return Existencias(QryConteo.FieldByName(QStringLiteral("EXISTENCIAS")).AsFloat()); },
            kDerechaInforme);
    // Heading first here too, because the detail's callback switches Hijas[0].
    d.Hijas.push_back(std::move(grupo));
    d.Hijas.push_back(std::move(linea));

    TBandaInforme& r = informe_.Resumen;
    // Room for two rows: the total at 6 and the date one row height below 8, with 2 to spare. The
    // date stands here because this report fills no page footer.
    r.Alto = 2 * kRenglonInforme + 10;
    r.Linea(0, 2, kAnchoTirilla);
    r.Texto(QRectF(0, 6, 130, kRenglonInforme), QStringLiteral("No total de artículos: "), kIzquierdaInforme, true);
    r.Valor(
        QRectF(130, 6, 80, kRenglonInforme), [this] { return QString::number(QryConteo.RecordCount()); },
        kIzquierdaInforme, true);
    r.Valor(QRectF(0, 8 + kRenglonInforme, kAnchoTirilla, kRenglonInforme), FechaElaboracion, kIzquierdaInforme);
}
