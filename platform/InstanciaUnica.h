#pragma once
// One running copy of a program per machine. A process takes a named mark
// at start and holds it until it ends; a second process that finds the mark
// held ends. The mark is a lock file (QLockFile) in the machine's temporary
// folder (TMPDIR, else /tmp) named after the mark; a mark left behind by a
// process that died (killed, crashed) is found stale by its process number
// and taken over. The back office adds its own message to the running copy
// beside it (QLocalServer/QLocalSocket under Nombre()).
#include <QString>

#include <memory>

class QLockFile;

namespace plataforma {

class InstanciaUnica {
public:
    explicit InstanciaUnica(QString nombre);
    // Gives the mark back when this process holds it.
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;

    // Takes the mark without waiting. False when another running process
    // holds it, or the mark cannot be made (its folder is not writable).
    [[nodiscard]] bool Tomar();
    bool Tomada() const;
    void Soltar();
    const QString& Nombre() const { return nombre_; }

    // The lock file of a mark: its name with every '/' and '\' as '_'.
    static QString ArchivoMarca(const QString& nombre);

private:
    QString nombre_;
    std::unique_ptr<QLockFile> marca_;
};

}  // namespace plataforma
