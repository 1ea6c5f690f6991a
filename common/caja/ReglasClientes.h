#pragma once
// The customer's identification rules both programs use (the till's
// customer dialog and the back office's customers catalog): the twelve
// document classes (CLASE and TYPE_IDENTIFICATION) with their key filter and
// the normalisation of an identification, the refusal of an identification
// that would name a path, and the file name of the customer's photo.
#include <QChar>
#include <QString>

#include <array>

struct TClaseDocumento {
    QChar Letra;
    const char* Texto;  // UTF-8
};
// In list order; the position matters to the key filter.
const std::array<TClaseDocumento, 12>& ClasesDocumento();
// Position of a class letter in the list; -1 when it is none.
int PosicionClaseDocumento(QChar letra);
// Passports, foreign identity documents and NITs of another country (P, F,
// S) hold letters; every other class holds digits only.
bool ClaseAlfanumerica(QChar clase);
// The key filter of the identification edit for a typed character (the
// edit lets backspace through itself): digits always; letters A to Z and
// a to z only under an alphanumeric class; nothing else. A null class is
// "none chosen".
bool CaracterIdentificacionPermitido(QChar clase, QChar caracter);
// The identification as a class keeps it: under a class that holds digits
// only, its digits in order; unchanged under an alphanumeric class or no
// class.
QString NormalizarIdentificacion(const QString& identificacion, QChar clase);
// The DIAN button shows for citizens' cards and NITs.
bool ClaseConsultaDian(QChar clase);

inline const QString kMensajeIdentificacionNoValida =
    QStringLiteral("La identificación del cliente no puede contener \"/\", \"\\\" ni \"..\". Por favor revise");

// The photo's file name, FOTO of the customer: "FC" + identification + ".jpg".
QString NombreFotoCliente(const QString& identificacion);
