#pragma once
// The one base of the suite's own errors: every routine that raises gives a
// plataforma::Error (or a type derived from it) whose Mensaje() is the text a
// form shows, so a handler catches this one type and needs no other. what()
// holds the same text in UTF-8 for logs and GoogleTest.
#include <QString>

#include <stdexcept>
#include <string>

namespace plataforma {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje) {}
    // The text in UTF-8.
    explicit Error(const std::string& mensaje) : Error(QString::fromStdString(mensaje)) {}
    const QString& Mensaje() const noexcept { return mensaje_; }

private:
    QString mensaje_;
};

// The text to show for any exception: an Error's Mensaje(), another's what().
inline QString MensajeDe(const std::exception& e) {
    if (const auto* p = dynamic_cast<const Error*>(&e))
        return p->Mensaje();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace plataforma
