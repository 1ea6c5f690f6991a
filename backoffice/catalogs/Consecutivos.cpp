/*
 * Maps the numbering dialog's inputs to one of six column groups and checks a proposed prefix or
 * counter against stored data. The group number leads to the table and column names, from which
 * the prefix search builds its SQL and the column lists are made. Counters are handled as text
 * throughout. The checks only report: apart from the routine that deactivates an electronic
 * definition, nothing here writes, so the caller must act on each answer.
 */
#include "backoffice/catalogs/Consecutivos.h"

#include "backoffice/core/RutinasCartilla.h"
#include "platform/Error.h"

#include <array>

namespace {

// Entry n must be group n + 1, because ColumnasGrupo finds it by position and does not look at
// Numero. Groups 4 to 6 repeat 1 to 3 on the columns ending in _FE.
const std::array<TGrupoConsecutivo, 6> kGrupos{{
    {1, QStringLiteral("ALMACEN"), QStringLiteral("PREFIJO_FACTURA"), QStringLiteral("CONSECUTIVO_FACTURA"),
     QStringLiteral("CONSECUTIVO_FACTURAF")},
    {2, QStringLiteral("ALMACEN"), QStringLiteral("PREFIJO_FACTURAD"), QStringLiteral("CONSECUTIVO_FACTURAD"),
     QStringLiteral("CONSECUTIVO_FACTURADF")},
    {3, QStringLiteral("CAJA"), QStringLiteral("PREFIJO_FACTURA"), QStringLiteral("CONSECUTIVO_FACTURA"),
     QStringLiteral("CONSECUTIVO_FACTURAF")},
    {4, QStringLiteral("ALMACEN"), QStringLiteral("PREFIJO_FACTURA_FE"), QStringLiteral("CONSECUTIVO_FACTURA_FE"),
     QStringLiteral("CONSECUTIVO_FACTURAF_FE")},
    {5, QStringLiteral("ALMACEN"), QStringLiteral("PREFIJO_FACTURAD_FE"), QStringLiteral("CONSECUTIVO_FACTURAD_FE"),
     QStringLiteral("CONSECUTIVO_FACTURADF_FE")},
    {6, QStringLiteral("CAJA"), QStringLiteral("PREFIJO_FACTURA_FE"), QStringLiteral("CONSECUTIVO_FACTURA_FE"),
     QStringLiteral("CONSECUTIVO_FACTURAF_FE")},
}};

// Makes null, empty and all-blank values equal, so moving between them is not seen as a change.
QString SinBlancos(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace

int GrupoConsecutivo(int modulo, int caja, int clase, int contingencia) {
    const bool normal = contingencia == kNumeracionNormal;
    // Any other contingency value is turned away first, so below this point "not normal" can only
    // mean contingency.
    if (contingencia != kNumeracionNormal && contingencia != kNumeracionContingencia)
        return 0;
    // The till code has to agree with the module: 0 for the store, above 0 for a till. Module
    // kModuloCaja, till 3, class kClasePos and contingency 1 give group 6.
    if (modulo == kModuloAlmacen && caja == 0) {
        if (clase == kClasePos)
            return normal ? 1 : 4;
        if (clase == kClaseVenta)
            return normal ? 2 : 5;
    } else if (modulo == kModuloCaja && caja > 0 && clase == kClasePos) {
        return normal ? 3 : 6;
    }
    return 0;
}

const TGrupoConsecutivo& ColumnasGrupo(int grupo) {
    if (grupo < 1 || grupo > int(kGrupos.size()))
        throw plataforma::Error(QStringLiteral("Grupo de consecutivos desconocido: %1").arg(grupo));
    return kGrupos[size_t(grupo - 1)];
}

const std::vector<int>& GruposPrefijoProbados(int grupo) {
    // No list holds the group itself or its normal or contingency twin (1 and 4, 2 and 5, 3 and
    // 6). The lists mirror each other: where one group tests another, that one tests it back, so
    // change both sides together.
    static const std::array<std::vector<int>, 6> probados{{
        {2, 3, 5},
        {1, 3, 4, 6},
        {1, 2, 5},
        {2, 5, 6},
        {1, 3, 4, 6},
        {2, 4, 5},
    }};
    // Called only for its range check: it throws for an unknown group before the array is indexed.
    ColumnasGrupo(grupo);
    return probados[size_t(grupo - 1)];
}

int GrupoConPrefijo(fb::Transaction& tr, int grupo, const QString& prefijo, int caja) {
    if (prefijo.trimmed().isEmpty())
        return 0;
    // Stops at the first group that holds the prefix, so the result is the lowest such number even
    // when several do.
    for (const int probado : GruposPrefijoProbados(grupo)) {
        const TGrupoConsecutivo& g = ColumnasGrupo(probado);
        // Names come from the fixed table above; only the prefix is the user's.
        // A prefix longer than the column is held by no row, not an error.
        QString sql = QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 = CAST(:PREFIJO AS VARCHAR(255))")
                          .arg(g.Tabla, g.Prefijo);
        QVariantMap parametros = {{QStringLiteral("PREFIJO"), prefijo}};
        // Groups read from ALMACEN never get this condition; there every row counts.
        if (g.Tabla == QLatin1String("CAJA") && caja > 0) {
            sql += QStringLiteral(" AND CODIGO <> :CAJA");
            parametros.insert(QStringLiteral("CAJA"), caja);
        }
        if (fb::HayFila(tr, sql, parametros))
            return probado;
    }
    return 0;
}

QString NumeroEntero(const QString& digitos) {
    const QString t = digitos.trimmed();
    if (t.isEmpty())
        return {};
    qsizetype i = 0;
    // Stops one short of the end so that the last character always survives: "000120" gives "120"
    // and "000" gives "0". The text is not checked for being digits.
    while (i < t.size() - 1 && t[i] == u'0')
        ++i;
    return t.mid(i);
}

QString NumeroFacturaConsecutivo(const QString& prefijo, const QString& consecutivo, bool porPartes) {
    // Prefix "FV " and counter "120" give "FV120", or just "120" when numbering by parts.
    return porPartes ? consecutivo.trimmed() : prefijo.trimmed() + consecutivo.trimmed();
}

// Compares the full number, so build numero with NumeroFacturaConsecutivo first; a bare counter
// would miss invoices stored with their prefix.
bool FacturaExiste(fb::Transaction& tr, const QString& numero, int tipo) {
    return fb::Contar(tr,
                      QStringLiteral("SELECT COUNT(*) EXISTE FROM MOVIMIENTOM WHERE NUMERO_FACTURA =:CONSECUTIVO AND "
                                     "TIPO_FACTURA =:TIPO"),
                      {{QStringLiteral("CONSECUTIVO"), numero}, {QStringLiteral("TIPO"), tipo}}) > 0;
}

bool CotizacionExiste(fb::Transaction& tr, const QString& numero) {
    return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) EXISTE FROM COTIZACIONM WHERE NUMERO_COTIZACION =:NUMERO"),
                      {{QStringLiteral("NUMERO"), numero}}) > 0;
}

bool SeparacionExiste(fb::Transaction& tr, const QString& numero) {
    return fb::Contar(tr,
                      QStringLiteral("SELECT COUNT(*) EXISTE FROM SEPARACIONM WHERE SEM_NUMERO_SEPARACION =:NUMERO"),
                      {{QStringLiteral("NUMERO"), numero}}) > 0;
}

bool DefinicionElectronicaActiva(fb::Transaction& tr, const QString& prefijo, int claseFel, int modulo) {
    return fb::HayFila(tr,
                       QStringLiteral("SELECT FDO_TIPO_DOC TIPO FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC =:TIPO_DOC AND "
                                      "FDO_CLASE =:CLASE AND FDO_MODULO=:MODULO AND FDO_ACTIVO = 1"),
                       {{QStringLiteral("TIPO_DOC"), prefijo.trimmed()},
                        {QStringLiteral("CLASE"), claseFel},
                        {QStringLiteral("MODULO"), modulo}});
}

void DesactivarDefinicionElectronica(fb::Transaction& tr, const QString& prefijo, int claseFel, int modulo) {
    // Uses the same three keys as DefinicionElectronicaActiva, so the definition that one reports
    // is the one switched off. Keep both conditions in step. When no row matches, nothing changes.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE FEL_DOCUMENTOS SET FDO_ACTIVO = 0 WHERE FDO_TIPO_DOC =:TIPO_DOC AND "
                               "FDO_CLASE =:CLASE AND FDO_MODULO=:MODULO"));
    q.ParamByName(QStringLiteral("TIPO_DOC")) = prefijo.trimmed();
    q.ParamByName(QStringLiteral("CLASE")) = claseFel;
    q.ParamByName(QStringLiteral("MODULO")) = modulo;
    q.ExecQuery();
}

TRechazoConsecutivo ValidarSalidaConsecutivo(fb::Transaction& tr, const QString& anterior, const QString& actual,
                                             const QString& prefijo, bool porPartes, int tipo) {
    const QString antes = anterior.trimmed();
    const QString ahora = actual.trimmed();
    // Settled before any query. The comparison is of text: "120 " equals "120", but "0120" counts
    // as a change.
    if (antes == ahora)
        return TRechazoConsecutivo::Ninguno;
    // Filling in a blank counter skips the shift check but still goes through the invoice check
    // below.
    if (!antes.isEmpty() && HayTurnosAbiertos(tr.DB()))
        return TRechazoConsecutivo::TurnosAbiertos;
    // Clearing a counter names no invoice, so only the shift check applies to it.
    if (!ahora.isEmpty() && FacturaExiste(tr, NumeroFacturaConsecutivo(prefijo, ahora, porPartes), tipo))
        return TRechazoConsecutivo::Usado;
    return TRechazoConsecutivo::Ninguno;
}

QString MensajeRechazoConsecutivo(TRechazoConsecutivo rechazo) {
    switch (rechazo) {
    case TRechazoConsecutivo::TurnosAbiertos: return kTurnosAbiertosConsecutivo;
    case TRechazoConsecutivo::Usado: return kConsecutivoFacturaExiste;
    case TRechazoConsecutivo::Ninguno: break;
    }
    return {};
}

const QStringList& ColumnasConsecutivosAlmacen() {
    // Built on first use, group by group in the order prefix, first, last. Taking the names from
    // ColumnasGrupo keeps this list in step with the table above.
    static const QStringList columnas = [] {
        QStringList c;
        for (const int g : {1, 2, 4, 5})
            c << ColumnasGrupo(g).Prefijo << ColumnasGrupo(g).Inicial << ColumnasGrupo(g).Final;
        return c;
    }();
    return columnas;
}

const QStringList& ColumnasConsecutivosCaja() {
    static const QStringList columnas = [] {
        QStringList c;
        for (const int g : {3, 6})
            c << ColumnasGrupo(g).Prefijo << ColumnasGrupo(g).Inicial << ColumnasGrupo(g).Final;
        return c;
    }();
    return columnas;
}

QStringList ConsecutivosCambiados(const datos::TDataSet& ds, const QStringList& columnas) {
    QStringList cambiados;
    for (const QString& c : columnas) {
        const datos::TField& f = ds.FieldByName(c);
        const QString antes = SinBlancos(f.OldValue());
        // "100" changed to "101" or cleared is reported; a blank that becomes "100" is not, and
        // neither is "100 " against "100". Open shifts are not checked here, so the caller
        // combines both answers.
        if (!antes.isEmpty() && antes != SinBlancos(f.Value()))
            cambiados << c;
    }
    return cambiados;
}
