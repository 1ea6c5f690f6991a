/*
 * Looks up a buyer by running an external program once and reading the JSON file it leaves behind.
 * ConsultarAdquiriente drives the steps: it checks the identification, turns the class letter into
 * an identity code, reads user and password in a transaction, builds the call, waits for the
 * program, then reads and deletes the answer. The result is emptied at the start and again when an
 * exception is caught, so the caller sees an answer or empty texts. DividirNombreAdquiriente
 * stands apart and works on text alone.
 */
#include "common/AdquirienteDian.h"

#include "common/UtilidadesBaseDatos.h"
#include "platform/ClaveEntorno.h"
#include "platform/Firebird.h"
#include "platform/Rutas.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

namespace {

// The relay names itself so in every install folder.
const QString kProgramaRelay = QStringLiteral("DocRelay");
constexpr qint32 kProveedor = 1;
constexpr qint16 kParametroUsuario = 2;

struct CodigoDian {
    char16_t clase;
    const char16_t* codigo;
};
constexpr CodigoDian kCodigosDian[] = {
    {u'C', u"13"}, {u'E', u"21"}, {u'F', u"42"}, {u'N', u"31"}, {u'P', u"41"}, {u'R', u"11"},
    {u'S', u"50"}, {u'T', u"12"}, {u'U', u"91"}, {u'V', u"47"}, {u'W', u"48"}, {u'X', u"22"},
};

// The text of a member of the answer; a JSON null or a missing member gives
// an empty text.
QString Miembro(const QJsonObject& objeto, const char* nombre) {
    // A number is accepted as well, so a member 5 reads the same as "5"; a boolean, an array or an
    // object counts as empty.
    const QJsonValue v = objeto.value(QLatin1String(nombre));
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
}

}  // namespace

QString CodigoTipoIdentidadDian(QChar clase) {
    // The comparison is case sensitive: 'N' passes C, E and F and gives "31", while 'n' gives an
    // empty text.
    for (const CodigoDian& c : kCodigosDian)
        if (clase == QChar(c.clase))
            return QString::fromUtf16(c.codigo);
    return {};
}

void LeerParametrosAdquiriente(fb::Transaction& tr, QString& usuario, QString& clave) {
    usuario = LeerParametroConexion(kProveedor, kParametroUsuario, tr);
    clave = LeerParametroConexion(kProveedor, kParametroClave, tr);
}

// The lookup opens and then deletes folder + identification + ".rta", so a separator or ".." would
// point it outside the folder. An empty text passes here; the caller deals with it.
bool IdentificacionParaArchivo(const QString& identificacion) {
    return !identificacion.contains(u'/') && !identificacion.contains(u'\\') &&
           !identificacion.contains(QStringLiteral(".."));
}

// The lookup applies this twice, here and again in LlamadaAdquiriente, so a folder that already
// ends in '/' has to come out unchanged.
QString CarpetaRelay(const QString& carpeta) { return plataforma::RutaLocal(carpeta + u'/'); }

TLlamadaRelay LlamadaAdquiriente(const QString& carpeta, const QString& usuario, const QString& clave,
                                 const QString& codigo, const QString& identificacion) {
    TLlamadaRelay r;
    const QString relay = CarpetaRelay(carpeta);
    r.Programa = relay + kProgramaRelay;
    r.Argumentos = {QStringLiteral("-adquiriente"), relay, usuario, plataforma::kMarcadorClave, codigo, identificacion};
    r.Entorno.insert(plataforma::kVariableClaveRelay, clave);
    return r;
}

void ConsultarAdquiriente(fb::Database& db, const QString& carpetaRelay, const QString& clase,
                          TRestAdquiriente& resultado, const QString& identificacion) {
    resultado = TRestAdquiriente{};
    if (clase.isEmpty() || !IdentificacionParaArchivo(identificacion))
        return;
    const QString carpeta = CarpetaRelay(carpetaRelay);
    QString codigo = CodigoTipoIdentidadDian(clase.at(0));
    // A letter without a table entry is sent as it is: class "G" goes to the relay as "G".
    if (codigo.isEmpty())
        codigo = clase.left(1);
    try {
        fb::Transaction tr(db);
        tr.StartTransaction();
        // Ends the transaction on every way out of the block, early returns included. A rollback
        // is enough because it only reads.
        auto terminar = qScopeGuard([&tr] {
            if (tr.InTransaction())
                tr.Rollback();
        });
        QString usuario, clave;
        LeerParametrosAdquiriente(tr, usuario, clave);
        const TLlamadaRelay llamada = LlamadaAdquiriente(carpeta, usuario, clave, codigo, identificacion);
        try {
            plataforma::EjecutarYEsperar(llamada.Programa, llamada.Argumentos, llamada.Entorno);
        } catch (const plataforma::ErrorProceso&) {
            // A relay that cannot start leaves no answer: nothing found.
        }
        if (usuario.isEmpty() || codigo.isEmpty() || identificacion.trimmed().isEmpty())
            return;
        // The file is looked for under the trimmed identification: " 900 " is read from 900.rta.
        const QString archivo = carpeta + identificacion.trimmed() + QStringLiteral(".rta");
        QFile f(archivo);
        if (!f.exists())
            return;
        // Set once the file exists, so a filled Identificacion with an empty Nombre means an
        // answer came without a name.
        resultado.Identificacion = identificacion;
        if (!f.open(QIODevice::ReadOnly))
            throw plataforma::Error(f.errorString());
        // Answers are written in the ANSI code page.
        const QString texto = QString::fromLatin1(f.readAll());
        f.close();
        // Deleted before it is parsed, so that a malformed answer is not found again by the next
        // lookup.
        f.remove();
        QJsonParseError error;
        // The parser takes UTF-8, so the decoded text is encoded again.
        const QJsonDocument json = QJsonDocument::fromJson(texto.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !json.isObject())
            throw plataforma::Error(QStringLiteral("La respuesta no es un objeto JSON."));
        const QJsonObject objeto = json.object();
        resultado.Nombre = Miembro(objeto, "ReceiverName");
        resultado.Correo = Miembro(objeto, "ReceiverEmail");
        resultado.Error = Miembro(objeto, "ErrorMessage");
    } catch (const std::exception&) {
        resultado = TRestAdquiriente{};
    }
}

// "MARIA JOSE PEREZ GOMEZ" takes three steps: MARIA and JOSE go to nombres, PEREZ to apellidos,
// and the remaining GOMEZ joins PEREZ. "ANA RUIZ" stops after one step, and RUIZ is left as the
// surname.
TNombreAdquiriente DividirNombreAdquiriente(const QString& nombre) {
    QString resto = nombre.left(60);
    QString nombres, apellidos;
    const auto anadir = [](QString& destino, const QString& parte) {
        destino = destino.isEmpty() ? parte : destino + u' ' + parte;
    };
    // Two given names, one surname, and whatever remains as surnames.
    for (int paso = 0; paso < 3; ++paso) {
        const qsizetype blanco = resto.indexOf(u' ');
        if (blanco < 0)
            break;
        anadir(paso < 2 ? nombres : apellidos, resto.left(blanco));
        resto = resto.mid(blanco + 1);
    }
    if (!resto.isEmpty())
        anadir(apellidos, resto);
    return {nombres.left(30), apellidos.left(30)};
}
