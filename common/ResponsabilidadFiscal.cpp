/*
 * Fills, edits and reads the data set behind the picker of fiscal responsibility codes, and checks
 * stored code texts. LlenarResponsabilidades must run first, as the marking and joining functions
 * rely on its fields and rows. The order of kResponsabilidades governs the rows, the joined text
 * and what ResponsabilidadFiscalValida accepts.
 */
#include "common/ResponsabilidadFiscal.h"

using namespace datos;

namespace {

// Reordering this table would make stored texts joined in the old order fail validation. CODIGO
// holds 7 characters, exactly the length of "R-99-PN".
constexpr const char* kResponsabilidades[][2] = {
    {"O-13", "Gran contribuyente"},      {"O-15", "Autorretenedor"},
    {"O-23", "Agente de retención IVA"}, {"O-47", "Régimen simple de tributación"},
    {"R-99-PN", "No aplica - Otros"},
};

const QString kMarca = QStringLiteral("MARCA");
const QString kCodigo = QStringLiteral("CODIGO");

void Marcar(TDataSet& cds, bool marcada) {
    cds.Edit();
    cds.FieldByName(kMarca).SetAsString(marcada ? QStringLiteral("S") : QStringLiteral("N"));
    cds.Post();
}

}  // namespace

void LlenarResponsabilidades(TClientDataSet& cds) {
    cds.Close();
    cds.ClearFields();
    cds.Name = QStringLiteral("CdsCodeResponsibility");
    cds.AddField(kMarca, ftString, 1);
    cds.AddField(kCodigo, ftString, 7);
    cds.AddField(QStringLiteral("DESCRIPCION"), ftString, 30);
    cds.CreateDataSet();
    for (const auto& r : kResponsabilidades) {
        cds.Append();
        cds.FieldByName(kMarca).SetAsString(QStringLiteral("N"));
        cds.FieldByName(kCodigo).SetAsString(QString::fromLatin1(r[0]));
        cds.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(QString::fromUtf8(r[1]));
        cds.Post();
    }
    cds.First();
}

void MarcarResponsabilidad(TClientDataSet& cds, bool marcada) {
    Marcar(cds, marcada);
    const bool noAplica = cds.FieldByName(kCodigo).AsString() == kNoAplicaResponsabilidad;
    // Unticking R-99-PN cannot create a conflict, so the other rows need no pass.
    if (noAplica && !marcada)
        return;
    TBookmark quedar = cds.GetBookmark();
    for (cds.First(); !cds.Eof(); cds.Next()) {
        const bool esNoAplica = cds.FieldByName(kCodigo).AsString() == kNoAplicaResponsabilidad;
        // The two flags differ just for rows that conflict with the changed one: every other code
        // when R-99-PN was ticked, R-99-PN alone when another code changed.
        if (noAplica != esNoAplica && cds.FieldByName(kMarca).AsString() == u"S")
            Marcar(cds, false);
        if (!noAplica && esNoAplica)
            quedar = cds.GetBookmark();
    }
    cds.GotoBookmark(quedar);
}

QString CodigosResponsabilidad(TClientDataSet& cds) {
    QStringList codigos;
    // The walk moves the data set's current row, so the position is saved and restored for the
    // caller.
    const TBookmark actual = cds.GetBookmark();
    for (cds.First(); !cds.Eof(); cds.Next())
        if (cds.FieldByName(kMarca).AsString() == u"S")
            codigos << cds.FieldByName(kCodigo).AsString();
    cds.GotoBookmark(actual);
    return codigos.join(u';');
}

bool ResponsabilidadFiscalValida(const QString& codigos) {
    if (codigos == kNoAplicaResponsabilidad)
        return true;
    const QStringList partes = codigos.split(u';');
    size_t siguiente = 0;  // the first code of the list the next part may be
    for (const QString& parte : partes) {
        // Searching onward from the last match enforces order and uniqueness: in "O-15;O-13", O-15
        // matches at 1, O-13 is sought from 2 and is not found. Empty text splits into one empty
        // part, which matches no code.
        size_t i = siguiente;
        while (i < std::size(kResponsabilidades) && QLatin1String(kResponsabilidades[i][0]) != parte)
            ++i;
        if (i >= std::size(kResponsabilidades) || parte == kNoAplicaResponsabilidad)
            return false;
        siguiente = i + 1;
    }
    return !partes.isEmpty();
}
