/*
 * Answers the questions that decide what may be done with a document type by counting the rows
 * that name it, and adds or removes the type's accounts. Type and class codes are trimmed first,
 * so padding in the caller's value does not change the answer. No commit is issued here: the
 * caller's transaction decides whether the accounts stay.
 */
#include "backoffice/catalogs/Documentos.h"

#include "backoffice/core/RutinasCartilla.h"

#include <QStringList>

int MovimientosTipoDocumento(fb::Transaction& tr, const QString& tipo, const QString& clase) {
    static const QStringList inventario = {QStringLiteral("EB"), QStringLiteral("ET"), QStringLiteral("SB"),
                                           QStringLiteral("ST"), QStringLiteral("IF"), QStringLiteral("AC")};
    const QString c = clase.trimmed();
    QString sql;
    if (inventario.contains(c))
        sql = QStringLiteral(
            "SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO "
            "WHERE SUBSTRING(DOCUMENTO FROM 1 FOR 4) = :TIPO");
    else if (c == u"CE")
        sql = QStringLiteral(
            "SELECT COUNT(*) FROM CUADERNO_PROVEEDORES "
            "WHERE SUBSTRING(TIPO_DOCUMENTO FROM 1 FOR 4) = :TIPO");
    else if (c == u"RC")
        sql = QStringLiteral("SELECT COUNT(*) FROM CARTERAP WHERE SUBSTRING(CAP_NUMERO_RECIBO FROM 1 FOR 4) = :TIPO");
    else
        return 0;
    // The movements are compared on exactly four characters, so a shorter code is padded with
    // spaces: "EB" is bound as "EB" and two blanks.
    return fb::Contar(tr, sql, {{QStringLiteral("TIPO"), tipo.trimmed().leftJustified(4, u' ')}});
}

bool OtroTipoDeClase(fb::Transaction& tr, const QString& clase, const QString& tipo) {
    // The type itself is left out of the count, so a type already in the class does not conflict
    // with itself.
    return fb::Contar(tr,
                      QStringLiteral("SELECT COUNT(*) FROM LISTA_DOCUMENTOS L "
                                     "WHERE L.TIPO_DOCUMENTO = :CLASE AND L.TIPO <> :TIPO"),
                      {{QStringLiteral("CLASE"), clase.trimmed()}, {QStringLiteral("TIPO"), tipo.trimmed()}}) > 0;
}

bool ClaseDeTipoUnico(const QString& clase) {
    const QString c = clase.trimmed();
    return c == u"RC" || c == u"CE";
}

void CrearCuentasDocumento(fb::Transaction& tr, const QString& tipo) {
    fb::Query q(tr.DB(), tr, QStringLiteral("EXECUTE PROCEDURE CREA_CUENTA_DOCUMENTO(:TIPO)"));
    q.ParamByName(QStringLiteral("TIPO")) = tipo.trimmed();
    q.ExecQuery();
}

bool BorraCuentasConTipo(const QString& tipo, const QString& clase) {
    const QString c = clase.trimmed();
    // For class EB, type "EB" gives false and type "E1" gives true.
    return (c == u"EB" || c == u"SB") && tipo.trimmed() != c;
}

void BorrarCuentasDocumento(fb::Transaction& tr, const QString& tipo) {
    fb::Query q(tr.DB(), tr, QStringLiteral("DELETE FROM CUENTA_DOCUMENTO WHERE TIPO = :TIPO"));
    q.ParamByName(QStringLiteral("TIPO")) = tipo.trimmed();
    q.ExecQuery();
}

// "7" gives "00000007" and an empty text "00000000"; a ninth character pushes out the first, so
// "123456789" gives "23456789".
QString ConsecutivoDocumento(const QString& texto) { return (QStringLiteral("00000000") + texto).right(8); }
