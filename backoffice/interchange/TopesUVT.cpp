/*
 * Loads the UVT limits of the product classifications into an editable data set, writes the edited
 * limits back and tests whether a day is already an exemption day. CargarTopesUVT defines the
 * fields that GuardarTopesUVT later finds by name, so both must agree on CODIGO and TOPE.
 * Everything runs in the caller's transaction and nothing here commits it.
 */
#include "backoffice/interchange/TopesUVT.h"

#include "backoffice/core/RutinasCartilla.h"

#include <algorithm>
#include <utility>
#include <vector>

void CargarTopesUVT(fb::Transaction& tr, datos::TClientDataSet& cds) {
    cds.Close();
    cds.ClearFields();
    cds.Name = QStringLiteral("CdsClasifiTopes");
    cds.AddField(QStringLiteral("CODIGO"), datos::ftString, 40).SetRequired(true);
    cds.AddField(QStringLiteral("DESCRIPCION"), datos::ftString, 60);
    datos::TField& tope = cds.AddField(QStringLiteral("TOPE"), datos::ftSmallint);
    tope.SetDisplayFormat(QStringLiteral(",0"));
    // A typed 0 is kept and an empty limit stays empty; GuardarTopesUVT skips both.
    tope.OnChange = [](datos::TField& f) {
        // What was typed negative is kept as 1.
        if (!f.IsNull() && f.AsInteger() < 0)
            f.SetAsInteger(1);
    };
    cds.SetIndexFieldNames(QStringLiteral("CODIGO"));
    cds.CreateDataSet();
    fb::Query q(tr.DB(), tr, kConsultaTopesUVT);
    q.ExecQuery();
    cds.CargarConsulta(q);
    cds.First();
}

int GuardarTopesUVT(fb::Transaction& tr, const datos::TDataSet& cds) {
    const int codigo = cds.IndiceCampo(QStringLiteral("CODIGO"));
    const int tope = cds.IndiceCampo(QStringLiteral("TOPE"));
    std::vector<std::pair<QString, int>> topes;
    for (int fila = 0; fila < cds.RecordCount(); ++fila) {
        const QVariant valor = cds.ValorRegistro(fila, tope);
        if (!valor.isNull() && valor.toInt() > 0)
            topes.emplace_back(cds.ValorRegistro(fila, codigo).toString().trimmed(), valor.toInt());
    }
    // Length alone is enough as the key: two different codes of equal length cannot be prefixes of
    // each other, so they never touch the same product.
    std::stable_sort(topes.begin(), topes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
    for (const auto& [clasificacion, limite] : topes) {
        const QVariantMap parametros{{QStringLiteral("CLASIFICACION"), clasificacion},
                                     {QStringLiteral("TOPE"), limite}};
        fb::Ejecutar(tr,
                     QStringLiteral("UPDATE OR INSERT INTO CLASIFICACION_TOPE_UVT(CTU_CLASIFICACION, CTU_TOPE_UVT)"
                                    "VALUES(:CLASIFICACION, :TOPE)"),
                     parametros);
        // With 01 limited to 10 and 0102 to 5, the first pass gives 10 to every product under 01
        // and the second overwrites those under 0102 with 5.
        fb::Ejecutar(tr,
                     QStringLiteral("UPDATE PRODUCTO SET TOPE_UVT =:TOPE "
                                    "WHERE CLASIFICACION STARTING :CLASIFICACION"),
                     parametros);
    }
    return int(topes.size());
}

bool ExisteFechaExencion(fb::Transaction& tr, const QDate& fecha) {
    return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) EXISTE FROM FECHA_EXENCION_IVA WHERE FEI_FECHA =:FECHA"),
                      {{QStringLiteral("FECHA"), fecha}}) != 0;
}
