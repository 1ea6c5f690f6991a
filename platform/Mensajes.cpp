/*
 * Sends each message box to one of three places: a file with scripted answers, the installed
 * responder, or standard error with the default answer. MostrarMensaje reads the environment again
 * on each call, and the file takes precedence over a responder. One mutex guards both the
 * responder and the reading position in the answers file. An unattended box is written and
 * answered under that lock, so boxes from several threads each keep their own line and answer.
 */
#include "platform/Mensajes.h"

#include <QFile>

#include <cstdio>
#include <mutex>

namespace plataforma {

namespace {

std::mutex gMutex;
Respondedor gRespondedor;

// Answers already consumed from the answers file; starts over when the
// variable names another file.
QString gArchivoRespuestas;
qsizetype gSiguienteRespuesta = 0;

// A default index outside the list falls back to the first result code, and a box without codes
// gives 0.
int RespuestaPorDefecto(const Mensaje& m) {
    if (m.porDefecto >= 0 && m.porDefecto < m.resultados.size())
        return m.resultados[m.porDefecto];
    return m.resultados.isEmpty() ? 0 : m.resultados.first();
}

QString LineaDeMensaje(const Mensaje& m) {
    QString texto = m.texto;
    // The pair goes first; otherwise one "\r\n" would come out as two marks.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    texto.replace(u'\r', QLatin1String("\\n"));
    texto.replace(u'\n', QLatin1String("\\n"));
    return m.titulo + QLatin1String(" | ") + texto + QLatin1String(" | ") + m.botones.join(u',');
}

QString SinAmpersand(QString caption) { return caption.remove(u'&'); }

// A caption ("&Si", "si") or a result code of one of the box's buttons;
// -1 when the answer names none of them.
int Interpretar(const Mensaje& m, const QString& respuesta) {
    bool esNumero = false;
    const int codigo = respuesta.toInt(&esNumero);
    // A numeric answer counts only as a result code and is not tried as a caption.
    if (esNumero)
        return m.resultados.contains(codigo) ? codigo : -1;
    const QString buscada = SinAmpersand(respuesta);
    for (qsizetype i = 0; i < m.botones.size() && i < m.resultados.size(); ++i)
        if (SinAmpersand(m.botones[i]).compare(buscada, Qt::CaseInsensitive) == 0)
            return m.resultados[i];
    return -1;
}

// The caller must hold gMutex. The file is read afresh each time, so lines added later are still
// found. A blank line uses up its turn and leads to the default button.
QString SiguienteRespuesta(const QString& archivo) {
    if (archivo != gArchivoRespuestas) {
        gArchivoRespuestas = archivo;
        gSiguienteRespuesta = 0;
    }
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n');
    // A final line break does not start another answer.
    const qsizetype total = !lineas.isEmpty() && lineas.last().isEmpty() ? lineas.size() - 1 : lineas.size();
    if (gSiguienteRespuesta >= total)
        return {};
    return lineas[gSiguienteRespuesta++].trimmed();
}

int ResponderDesatendido(const Mensaje& m, const QString& archivoMensajes) {
    QFile f(archivoMensajes);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write((LineaDeMensaje(m) + u'\n').toUtf8());
        f.flush();
    } else {
        // A failed write is reported but does not stop the box from being answered.
        std::fprintf(stderr, "No se pudo escribir el mensaje en %s: %s\n", archivoMensajes.toUtf8().constData(),
                     f.errorString().toUtf8().constData());
    }

    const QString archivoRespuestas = qEnvironmentVariable("QUORVI_RESPUESTAS");
    if (archivoRespuestas.isEmpty())
        return RespuestaPorDefecto(m);
    const QString respuesta = SiguienteRespuesta(archivoRespuestas);
    if (respuesta.isEmpty())
        return RespuestaPorDefecto(m);
    const int codigo = Interpretar(m, respuesta);
    if (codigo < 0) {
        std::fprintf(stderr,
                     "La respuesta \"%s\" no corresponde a ningún botón de \"%s\"; se usa el botón por defecto\n",
                     respuesta.toUtf8().constData(), m.titulo.toUtf8().constData());
        return RespuestaPorDefecto(m);
    }
    return codigo;
}

}  // namespace

void InstalarRespondedor(Respondedor respondedor) {
    std::lock_guard<std::mutex> guardia(gMutex);
    gRespondedor = std::move(respondedor);
}

int MostrarMensaje(const Mensaje& mensaje) {
    Respondedor respondedor;
    {
        std::lock_guard<std::mutex> guardia(gMutex);
        const QString archivoMensajes = qEnvironmentVariable("QUORVI_MENSAJES");
        if (!archivoMensajes.isEmpty())
            return ResponderDesatendido(mensaje, archivoMensajes);
        // The copy keeps the function alive during the call even if another thread installs a
        // different one.
        respondedor = gRespondedor;
    }
    // Called outside the lock: a modal dialog may show further boxes.
    if (respondedor)
        return respondedor(mensaje);
    std::fprintf(stderr, "%s\n", LineaDeMensaje(mensaje).toUtf8().constData());
    return RespuestaPorDefecto(mensaje);
}

}  // namespace plataforma
