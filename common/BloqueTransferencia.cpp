/*
 * Builds the text of a Firebird EXECUTE BLOCK in pieces and runs nothing itself.
 * CabeceraBloqueCopia ends with the declarations and LecturaBloqueCopia opens two BEGINs, so they
 * are joined in that order and the caller closes both with END, as TextoCopiaExterna does. The
 * variables declared, the INTO list and the inserted values come from the same column vector,
 * whose order must match that of the select.
 */
#include "common/BloqueTransferencia.h"

QString CabeceraBloqueCopia(const std::vector<TColumnaTransferencia>& columnas, const QString& parametros,
                            const QString& salidas) {
    QString b =
        QStringLiteral("EXECUTE BLOCK (QV_FUENTE VARCHAR(1000) = :QV_FUENTE, QV_CLAVE VARCHAR(256) = :QV_CLAVE") +
        parametros + QStringLiteral(")\n");
    if (!salidas.isEmpty())
        b += QStringLiteral("RETURNS (") + salidas + QStringLiteral(")\n");
    b += QStringLiteral("AS\n");
    for (const TColumnaTransferencia& c : columnas)
        b += QStringLiteral("DECLARE VARIABLE %1 %2;\n").arg(c.nombre, c.tipo);
    return b + QStringLiteral("DECLARE VARIABLE SENTENCIA VARCHAR(32000);\n");
}

QString LecturaBloqueCopia(const QString& select, const std::vector<TColumnaTransferencia>& columnas,
                           const QString& cuenta, const QString& entradas) {
    // The select becomes a string literal inside the block, so a condition A = 'X' is written A =
    // ''X''; a single quote left alone would end the literal early.
    QString b = QStringLiteral("BEGIN\n    SENTENCIA = '") + QString(select).replace(u'\'', QStringLiteral("''")) +
                QStringLiteral("';\n    FOR EXECUTE STATEMENT (SENTENCIA)");
    if (!entradas.isEmpty())
        b += QStringLiteral(" (") + entradas + u')';
    return b + QStringLiteral(" ON EXTERNAL DATA SOURCE :QV_FUENTE\n    AS USER '") + cuenta +
           QStringLiteral("' PASSWORD :QV_CLAVE ROLE 'RDB$ADMIN'\n    INTO ") +
           UnirColumnas(columnas, QStringLiteral(", "), QStringLiteral(":")) + QStringLiteral("\n    DO\n    BEGIN\n");
}

QString ReemplazosNulos(const std::vector<TColumnaTransferencia>& columnas, bool tarifaIvaNula) {
    QString fijos;
    for (const TColumnaTransferencia& c : columnas) {
        // The letter is compared in capitals, so types must be written that way. PRECIO with
        // "NUMERIC(15,6)" gives "if (PRECIO IS NULL) then PRECIO = 0; ", and an empty type takes
        // the last branch.
        const QChar letra = c.tipo.isEmpty() ? QChar() : c.tipo.front();
        if (letra == u'I' || letra == u'N' || letra == u'S') {
            if (!tarifaIvaNula || c.nombre != QLatin1String("TARIFA_IVA"))
                fijos += QStringLiteral("if (%1 IS NULL) then %1 = 0; ").arg(c.nombre);
        } else if (letra == u'D' || letra == u'T') {
            fijos += QStringLiteral("if (%1 IS NULL) then %1 = '1858-11-17 12:00:00'; ").arg(c.nombre);
        } else {
            fijos += QStringLiteral("if (%1 IS NULL) then %1 = ''; ").arg(c.nombre);
        }
    }
    return fijos;
}

QString UnirColumnas(const std::vector<TColumnaTransferencia>& columnas, const QString& separador,
                     const QString& prefijo) {
    QStringList nombres;
    for (const TColumnaTransferencia& c : columnas)
        nombres << prefijo + c.nombre;
    return nombres.join(separador);
}

QString TextoCopiaExterna(const QString& tabla, const std::vector<TColumnaTransferencia>& columnas,
                          const QString& cuenta) {
    const QString nombres = UnirColumnas(columnas, QStringLiteral(","));
    // For columns A and B the loop selects "A,B", reads INTO ":A, :B" and inserts those variables.
    // The replacements stand before the INSERT because they change the variables it writes.
    return CabeceraBloqueCopia(columnas) +
           LecturaBloqueCopia(QStringLiteral("SELECT ") + nombres + QStringLiteral(" FROM ") + tabla, columnas,
                              cuenta) +
           QStringLiteral("        ") + ReemplazosNulos(columnas, false) + QStringLiteral("\n        INSERT INTO ") +
           tabla + QStringLiteral(" (") + nombres + QStringLiteral(") VALUES(") +
           UnirColumnas(columnas, QStringLiteral(", "), QStringLiteral(":")) + QStringLiteral(");\n    END\nEND");
}

void EnlazarFuenteCopia(fb::Query& q, const QString& fuente, const QString& clave) {
    q.ParamByName(QStringLiteral("QV_FUENTE")) = fuente;
    q.ParamByName(QStringLiteral("QV_CLAVE")) = clave;
}
