#include "platform/InstanciaUnica.h"

#include <QDir>
#include <QLockFile>

namespace plataforma {

InstanciaUnica::InstanciaUnica(QString nombre) : nombre_(std::move(nombre)) {}

InstanciaUnica::~InstanciaUnica() { Soltar(); }

QString InstanciaUnica::ArchivoMarca(const QString& nombre) {
    QString archivo = nombre;
    archivo.replace(u'/', u'_').replace(u'\\', u'_');
    return QDir(QDir::tempPath()).filePath(archivo + QStringLiteral(".lock"));
}

bool InstanciaUnica::Tomar() {
    if (Tomada())
        return true;
    auto marca = std::make_unique<QLockFile>(ArchivoMarca(nombre_));
    // A copy may run for days: only a dead holder makes the mark stale, never
    // its age.
    marca->setStaleLockTime(0);
    if (!marca->tryLock(0))
        return false;
    marca_ = std::move(marca);
    return true;
}

bool InstanciaUnica::Tomada() const { return marca_ && marca_->isLocked(); }

void InstanciaUnica::Soltar() {
    if (marca_)
        marca_->unlock();
    marca_.reset();
}

}  // namespace plataforma
