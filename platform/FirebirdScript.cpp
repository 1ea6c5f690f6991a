/*
 * Cuts a script's text into statements, each with its starting line, and runs them in order on one
 * Database. The whole text is split before the first statement runs; the loop then handles isql
 * commands and transaction control itself and sends the rest to the engine. A failure in a
 * statement is rolled back and raised again with its line, text and file. Work already committed,
 * by COMMIT or after DDL, stays in the database when a later statement fails.
 */
#include "platform/FirebirdScript.h"

#include <QFile>
#include <QRegularExpression>

namespace fb {

namespace {

// Flattens the statement to one line for the message and cuts it after 200 characters: 250 become
// 200 plus the dots.
QString Resumen(const QString& sentencia) {
    QString s = sentencia.simplified();
    return s.size() > 200 ? s.left(200) + QStringLiteral("...") : s;
}

QString TextoError(const Error& causa, int linea, const QString& sentencia, const QString& archivo) {
    const QString donde = archivo.isEmpty() ? QStringLiteral("Línea %1").arg(linea)
                                            : QStringLiteral("%1, línea %2").arg(archivo).arg(linea);
    // One arg call with all three texts fills the places in a single pass, so a %1 inside the
    // statement or the engine's message is left as it is.
    return QStringLiteral("%1: %2\nSentencia: %3").arg(donde, causa.Mensaje(), Resumen(sentencia));
}

// Upper case lets keywords be compared whatever their case in the script: "create table X" with n
// = 2 gives "CREATE TABLE". A text with fewer words gives what it has, so "commit" gives "COMMIT".
QString PrimerasPalabras(const QString& s, int n) {
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    return s.trimmed().section(blancos, 0, n - 1).toUpper();
}

}  // namespace

// The cause goes to the base together with the longer text, so checks by engine code such as
// EsDuplicado also serve for errors from scripts. sentencia_ keeps the full statement, while the
// message carries only the shortened one.
ErrorScript::ErrorScript(const Error& causa, int linea, const QString& sentencia, const QString& archivo)
    : Error(TextoError(causa, linea, sentencia, archivo), causa),
      linea_(linea),
      sentencia_(sentencia),
      archivo_(archivo),
      causa_(causa.Mensaje()) {}

std::vector<Sentencia> DividirScript(const QString& texto) {
    std::vector<Sentencia> resultado;
    QString terminador = QStringLiteral(";");
    const int n = texto.size();
    int linea = 1;
    int i = 0;
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    while (i < n) {
        // Blanks and comments between statements belong to no statement.
        const QChar c = texto[i];
        // Tested before isSpace, which is also true for a newline and would skip it without
        // counting the line.
        if (c == u'\n') {
            ++linea;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && texto[i + 1] == u'-') {
            // Stops on the newline without consuming it, so that the branch above counts it.
            while (i < n && texto[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && texto[i + 1] == u'*') {
            const int f = texto.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment runs to the end of the text.
            const int fin = f < 0 ? n : f + 2;
            linea += QStringView(texto).mid(i, fin - i).count(u'\n');
            i = fin;
            continue;
        }
        // linea moves on while the statement is scanned, so its first line is kept here for error
        // reports.
        const int lineaInicio = linea;
        const int inicio = i;
        // Stays -1 when the text ends before a terminator is found.
        int fin = -1;
        while (i < n) {
            const QChar d = texto[i];
            if (d == u'\n') {
                ++linea;
                ++i;
            } else if (d == u'\'' || d == u'"') {
                // Inside quotes neither the terminator nor comment marks count, so a ';' literal
                // does not end the statement. Only the same quote character that opened it closes
                // it.
                ++i;
                while (i < n) {
                    if (texto[i] == u'\n')
                        ++linea;
                    if (texto[i] == d) {
                        // A doubled quote is a quote within the literal: in 'O''Hara' both are
                        // skipped and the scan goes on to the last one.
                        if (i + 1 < n && texto[i + 1] == d) {
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    ++i;
                }
                // Steps over the closing quote. If the literal never closes, i is already n and
                // becomes n + 1.
                ++i;
            } else if (d == u'-' && i + 1 < n && texto[i + 1] == u'-') {
                while (i < n && texto[i] != u'\n')
                    ++i;
            } else if (d == u'/' && i + 1 < n && texto[i + 1] == u'*') {
                const int f = texto.indexOf(QLatin1String("*/"), i + 2);
                const int hasta = f < 0 ? n : f + 2;
                linea += QStringView(texto).mid(i, hasta - i).count(u'\n');
                // Comments within a statement stay in its text; they are only kept from being
                // searched for the terminator.
                i = hasta;
            } else if (QStringView(texto).mid(i, terminador.size()) == terminador) {
                fin = i;
                i += terminador.size();
                break;
            } else {
                ++i;
            }
        }
        // The last statement may lack its terminator and then reaches to the end of the text.
        // std::min brings back the n + 1 left by an unclosed literal.
        const QString sentencia = texto.mid(inicio, (fin < 0 ? std::min(i, n) : fin) - inicio).trimmed();
        // A terminator with nothing before it, as in ";;", yields no statement.
        if (sentencia.isEmpty())
            continue;
        const auto m = setTerm.match(sentencia);
        if (m.hasMatch()) {
            // Applies from the next statement on. "SET TERM ^ ;" is ended by the old ";" and
            // leaves "SET TERM ^", so "^" is captured; "SET TERM ; ^" later restores ";".
            terminador = m.captured(1);
            continue;
        }
        resultado.push_back({sentencia, lineaInicio});
    }
    return resultado;
}

Script::Script(Database& db) : db_(db) {}

void Script::Ejecutar(const QString& texto, const QString& archivo) {
    // Commands of the isql tool that are not SQL: nothing to do here.
    static const QStringList soloIsql = {
        QStringLiteral("SQL"),      QStringLiteral("NAMES"),    QStringLiteral("ECHO"),
        QStringLiteral("LIST"),     QStringLiteral("BAIL"),     QStringLiteral("STATS"),
        QStringLiteral("COUNT"),    QStringLiteral("HEADING"),  QStringLiteral("WARNINGS"),
        QStringLiteral("PLAN"),     QStringLiteral("TIME"),     QStringLiteral("BLOB"),
        QStringLiteral("WIDTH"),    QStringLiteral("ROWCOUNT"), QStringLiteral("SQLDA_DISPLAY"),
        QStringLiteral("PLANONLY"), QStringLiteral("EXPLAIN")};
    static const QStringList ddl = {QStringLiteral("CREATE"), QStringLiteral("ALTER"),   QStringLiteral("RECREATE"),
                                    QStringLiteral("DROP"),   QStringLiteral("DECLARE"), QStringLiteral("GRANT"),
                                    QStringLiteral("REVOKE"), QStringLiteral("COMMENT")};
    const std::vector<Sentencia> sentencias = DividirScript(texto);
    Transaction tr(db_);
    bool autoDdl = true;
    for (const Sentencia& s : sentencias) {
        try {
            const QString dos = PrimerasPalabras(s.texto, 2);
            const QString primera = dos.section(u' ', 0, 0);
            const QString segunda = dos.section(u' ', 1, 1);
            if (primera == QLatin1String("SET") && segunda == QLatin1String("AUTODDL")) {
                // SET AUTODDL OFF gives false and SET AUTODDL ON gives true, for the statements
                // that follow.
                autoDdl = !PrimerasPalabras(s.texto, 3).endsWith(QLatin1String("OFF"));
                continue;
            }
            // Other SET statements, such as SET GENERATOR, are SQL and go on to the engine.
            if (primera == QLatin1String("SET") && soloIsql.contains(segunda))
                continue;
            if (primera == QLatin1String("COMMIT")) {
                tr.Commit();
                continue;
            }
            if (primera == QLatin1String("ROLLBACK")) {
                tr.Rollback();
                continue;
            }
            // Thrown inside the try, so the handler below adds the line and file as for an engine
            // error.
            if (dos == QLatin1String("CREATE DATABASE") || primera == QLatin1String("CONNECT"))
                throw Error(QStringLiteral("Sentencia no admitida en un script: %1").arg(dos));
            // Reached only by statements bound for the engine, not by the commands handled above.
            if (alEjecutar_)
                alEjecutar_(s);
            db_.ExecuteImmediate(tr, s.texto);
            // Firebird completes DDL at commit, so a CREATE TABLE must be committed before a
            // following INSERT can use the table. The commit also takes in any data changes
            // pending in tr.
            if (autoDdl && ddl.contains(primera))
                tr.Commit();
        } catch (const ErrorScript&) {
            // ErrorScript is itself an Error: without this earlier handler one raised by the
            // callback would be wrapped again and lose its own line and file.
            throw;
        } catch (const Error& e) {
            try {
                // A failing rollback is swallowed so that the statement's error is the one
                // reported.
                tr.Rollback();
            } catch (...) {
            }
            throw ErrorScript(e, s.linea, s.texto, archivo);
        }
    }
    // Commits what is still pending, such as inserts after the last DDL, or everything since the
    // last COMMIT when AUTODDL is off.
    tr.Commit();
}

void Script::EjecutarArchivo(const QString& ruta) {
    QFile f(ruta);
    // Fails before any statement has run, so this is a plain Error with no line.
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("No se pudo abrir el archivo %1: %2").arg(ruta, f.errorString()));
    // The path is passed on as the file name shown in error messages.
    Ejecutar(QString::fromUtf8(f.readAll()), ruta);
}

}  // namespace fb
