/*
 * Lists the partial cash withdrawals of one till over a range of days, one line per payment
 * detail, with a grand total. The constructor does all the work: it gets the store's name and Nit,
 * loads the rows into CdsRetiros and their sum into total_, and describes the bands. The
 * transaction is not kept; the bands' callbacks read the loaded rows while printing, so the object
 * must outlive the report. The headings by store, till and shift rely on the query's order and on
 * grupoAnterior_, which the title band clears at each pass.
 */
#include "backoffice/reports/UntPsInfoRetirosCaja.h"

#include "backoffice/reports/LanzadorReportes.h"
#include "common/Formatos.h"
#include "platform/LecturaTransaccion.h"
#include "platform/Reloj.h"

namespace {

using impresion::kAnchoInforme;
using impresion::kDerechaInforme;
using impresion::kIzquierdaInforme;
using impresion::kRenglonInforme;
using impresion::TBandaInforme;

// CONCEPTO, FECHA Y HORA, USUARIO, RETIRADO POR, VALOR, MODALIDAD PAGO.
const QRectF kColumnas[] = {{0, 0, 170, kRenglonInforme},   {175, 0, 95, kRenglonInforme},
                            {275, 0, 115, kRenglonInforme}, {395, 0, 115, kRenglonInforme},
                            {515, 0, 85, kRenglonInforme},  {605, 0, 115, kRenglonInforme}};

}  // namespace

// The pairs must go first: replacing the single characters before them would turn each pair into
// two blanks. A pair is removed without leaving a blank, while a lone carriage return or line feed
// becomes one.
QString ConceptoEnUnaLinea(const QString& concepto) {
    QString t = concepto;
    t.remove(QStringLiteral("\r\n"));
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');
    return t;
}

TFrmPsInfoRetirosCaja::TFrmPsInfoRetirosCaja(fb::Transaction& tr, const TParametrosRetiros& parametros)
    : parametros_(parametros) {
    // Lives until the constructor ends, so the store's data and the withdrawals are both read
    // within its scope.
    const fb::LecturaEnTransaccion lectura(tr);
    const reportes::TEmpresaInforme empresa = reportes::EmpresaDeAlmacen(tr, parametros_.almacen);
    Leer(tr);
    Construir(empresa.nombre, QStringLiteral("Nit: ") + empresa.nit);
}

// Gives one row per detail: a withdrawal made in two payment means appears twice, with the same
// time and concept. The inner join leaves out a withdrawal without detail, while the left joins
// keep a row whose shift, user or payment means is not found, with that text null. It adds to
// total_ without clearing it, so it fits the constructor's single call and not a reload.
void TFrmPsInfoRetirosCaja::Leer(fb::Transaction& tr) {
    // The ORDER BY goes by position, so store, till, shift and time must remain the first four
    // columns. Moving one changes the sort and splits the groups, which the detail band finds by
    // comparing neighbouring rows.
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("SELECT A.DESCRIPCION ALMACEN, C.DESCRIPCION CAJA, T.NOMBRE TURNO, M.FECHA_HORA, U.USUARIO "
                       "USUARIO, R.USUARIO USUARIO_RETIRO, CAST(COALESCE(D.VALOR, 0) AS NUMERIC(18,4)) VALOR, "
                       "CAST(COALESCE(M.CONCEPTO, '') AS VARCHAR(80)) CONCEPTO, P.DESCRIPCION MODALIDAD_PAGO "
                       "FROM RETIRO_PARCIALM M INNER JOIN RETIRO_PARCIALD D ON (D.ALMACEN = M.ALMACEN AND D.CAJA = "
                       "M.CAJA AND D.TURNO = M.TURNO AND D.FECHA_HORA = M.FECHA_HORA) "
                       "LEFT JOIN ALMACEN A ON (A.CODIGO = M.ALMACEN) LEFT JOIN CAJA C ON (C.CODIGO = M.CAJA) "
                       "LEFT JOIN TURNO T ON (T.CODIGO = M.TURNO) LEFT JOIN USUARIO U ON (U.CODIGO = M.USUARIO) "
                       "LEFT JOIN USUARIO R ON (R.CODIGO = M.USUARIO_RETIRO) "
                       "LEFT JOIN MODALIDAD_PAGO P ON (P.CODIGO = D.MODALIDAD_PAGO) "
                       "WHERE M.ALMACEN = :ALMACEN AND M.CAJA = :CAJA AND M.FECHA_HORA BETWEEN :DESDE AND :HASTA "
                       "ORDER BY 1, 2, 3, 4"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(parametros_.almacen);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(parametros_.caja);
    q.ParamByName(QStringLiteral("DESDE")).SetDateTime(QDateTime(parametros_.desde, QTime(0, 0)));
    q.ParamByName(QStringLiteral("HASTA")).SetDateTime(QDateTime(parametros_.hasta.addDays(1), QTime(0, 0)));
    q.ExecQuery();
    CdsRetiros.Close();
    CdsRetiros.CargarConsulta(q);
    q.Close();
    // A null amount counts as 0 because the query already replaced it. The sum walks the whole
    // dataset, which is why it is rewound afterwards.
    for (CdsRetiros.First(); !CdsRetiros.Eof(); CdsRetiros.Next())
        total_ += CdsRetiros.FieldByName(QStringLiteral("VALOR")).AsCurrency();
    CdsRetiros.First();
}

// Only describes the bands. NombreInforme shows both dates even when they are the same day.
void TFrmPsInfoRetirosCaja::Construir(const QString& empresa, const QString& nit) {
    NombreInforme = QStringLiteral("Retiros parciales de caja (") +
                    FormatDateTime(QStringLiteral("dd-mmm-yyyy"), parametros_.desde) + QStringLiteral(" a ") +
                    FormatDateTime(QStringLiteral("dd-mmm-yyyy"), parametros_.hasta) + u')';
    informe_.Titulo = NombreInforme;
    informe_.Datos = &CdsRetiros;
    reportes::PonerMarcoInforme(informe_, empresa, nit, NombreInforme, empresa + u' ' + nit, kAnchoInforme);
    informe_.TextoPaginaUnica = QStringLiteral("Página Única");
    informe_.EncabezadoPagina.Habilitada = parametros_.imprimirTitulos;
    // Each pass starts with no group printed.
    informe_.BandaTitulo.AntesDeImprimir = [this](TBandaInforme&) { grupoAnterior_.clear(); };

    const auto texto = [this](const char* campo) {
        return CdsRetiros.FieldByName(QLatin1String(campo)).AsString().trimmed();
    };
    // Nothing of its own: its children are the group header (store, till,
    // shift) with the captions, where the group changes, and the line.
    TBandaInforme& d = informe_.Detalle;
    d.Alto = 0;
    // Decides before each row whether the headings print. The control character keeps the three
    // texts apart: without it "1" and "12" would give the same key as "11" and "2". The key holds
    // the separators even when the texts are empty, so it never equals the cleared grupoAnterior_
    // and the first row always gets its headings.
    d.AntesDeImprimir = [this, texto](TBandaInforme& b) {
        const QString grupo = texto("ALMACEN") + u'\x1f' + texto("CAJA") + u'\x1f' + texto("TURNO");
        const bool nuevo = grupo != grupoAnterior_;
        grupoAnterior_ = grupo;
        b.Hijas[0].Habilitada = b.Hijas[1].Habilitada = nuevo;
    };
    TBandaInforme grupo;
    grupo.Alto = kRenglonInforme + 4;
    grupo.Texto(QRectF(0, 4, 50, kRenglonInforme), QStringLiteral("Almacen:"), kIzquierdaInforme, true);
    grupo.Valor(
        QRectF(50, 4, 200, kRenglonInforme), [texto] { return texto("ALMACEN"); }, kIzquierdaInforme);
    grupo.Texto(QRectF(260, 4, 35, kRenglonInforme), QStringLiteral("Caja:"), kIzquierdaInforme, true);
    grupo.Valor(
        QRectF(295, 4, 180, kRenglonInforme), [texto] { return texto("CAJA"); }, kIzquierdaInforme);
    grupo.Texto(QRectF(485, 4, 40, kRenglonInforme), QStringLiteral("Turno:"), kIzquierdaInforme, true);
    grupo.Valor(
        QRectF(525, 4, 195, kRenglonInforme), [texto] { return texto("TURNO"); }, kIzquierdaInforme);
    TBandaInforme titulos;
    titulos.Alto = kRenglonInforme + 2;
    const QStringList nombres{QStringLiteral("CONCEPTO"), QStringLiteral("FECHA Y HORA"),
                              QStringLiteral("USUARIO"),  QStringLiteral("RETIRADO POR"),
                              QStringLiteral("VALOR"),    QStringLiteral("MODALIDAD PAGO")};
    // Captions, frames and the line's values go in parallel, so a new column has to be added to
    // all three and to this bound. Index 4 is VALOR, right aligned like its amounts.
    for (int i = 0; i < 6; ++i)
        titulos.Texto(kColumnas[i], nombres[i], i == 4 ? kDerechaInforme : kIzquierdaInforme, true);
    titulos.Linea(0, kRenglonInforme + 1, kAnchoInforme);
    TBandaInforme linea;
    linea.Alto = kRenglonInforme;
    linea.Valor(
        kColumnas[0], [texto] { return ConceptoEnUnaLinea(texto("CONCEPTO")); }, kIzquierdaInforme);
    linea.Valor(
        kColumnas[1],
        [this] {
            return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                  CdsRetiros.FieldByName(QStringLiteral("FECHA_HORA")).AsDateTime());
        },
        kIzquierdaInforme);
    linea.Valor(
        kColumnas[2], [texto] { return texto("USUARIO"); }, kIzquierdaInforme);
    linea.Valor(
        kColumnas[3], [texto] { return texto("USUARIO_RETIRO"); }, kIzquierdaInforme);
    linea.Valor(
        kColumnas[4], [this] { return FormatearImporte(CdsRetiros.FieldByName(QStringLiteral("VALOR")).AsCurrency()); },
        kDerechaInforme);
    // The leading blank adds to the 5 units between this left-aligned text and the right-aligned
    // amount before it.
    linea.Valor(
        kColumnas[5], [texto] { return u' ' + texto("MODALIDAD_PAGO"); }, kIzquierdaInforme);
    // The order is fixed by AntesDeImprimir, which switches the first two by index; the line,
    // third, prints for every row.
    d.Hijas.push_back(std::move(grupo));
    d.Hijas.push_back(std::move(titulos));
    d.Hijas.push_back(std::move(linea));

    TBandaInforme& r = informe_.Resumen;
    r.Alto = kRenglonInforme + 6;
    // The rule covers just the VALOR column, 515 to 600, with the total under it and its label in
    // the column before.
    r.Linea(kColumnas[4].left(), 1, kColumnas[4].width());
    r.Texto(QRectF(kColumnas[3].left(), 4, kColumnas[3].width(), kRenglonInforme), QStringLiteral("TOTAL RETIRADO:"),
            kIzquierdaInforme, true);
    r.Valor(
        kColumnas[4].translated(0, 4), [this] { return FormatearImporte(total_); }, kDerechaInforme, true);
    // As a child of the summary it follows the total, and its callback reads the clock at printing
    // time.
    TBandaInforme elaboracion;
    elaboracion.Alto = kRenglonInforme + 4;
    elaboracion.Valor(
        QRectF(0, 4, kAnchoInforme, kRenglonInforme),
        [] {
            return QStringLiteral("Fecha de elaboración : ") +
                   FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), plataforma::Ahora());
        },
        kIzquierdaInforme);
    r.Hijas.push_back(std::move(elaboracion));
}
