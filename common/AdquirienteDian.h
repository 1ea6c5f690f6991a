#pragma once
// The buyer lookup at the DIAN through DocRelay (-adquiriente), shared by the
// till's customer dialog and the back office's customer detail: the
// provider's user and password of the station or store database, the relay
// started with an argument list (no shell) and waited for, the password
// handed in its environment (DOCRELAY_CLAVE, platform/ClaveEntorno.h), and
// its answer file <identification>.rta read and deleted.
#include "platform/Procesos.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace fb {
class Database;
class Transaction;
}  // namespace fb

// What the lookup found; every text empty unless an answer arrived.
struct TRestAdquiriente {
    QString Identificacion;  // the identification asked for
    QString Nombre;          // the buyer's registered name or company name
    QString Correo;          // the buyer's registered e-mail
    QString Error;           // the provider's error text
};

// The DIAN identity-type code of a document-class letter (C "13", N "31",
// P "41"...); empty for a letter the DIAN table lacks.
QString CodigoTipoIdentidadDian(QChar clase);

// The provider's user (FEL_PAR_CONEXION parameter 2 of provider 1) and its
// password (parameter 3, stored enciphered, deciphered here); a missing row
// gives an empty text. Database errors reach the caller.
void LeerParametrosAdquiriente(fb::Transaction& tr, QString& usuario, QString& clave);

// True when an identification may name a file in a folder: it holds no "/",
// "\" nor "..". The answer and the customer's photo are named after it.
bool IdentificacionParaArchivo(const QString& identificacion);

// The relay folder as this machine writes it, ending in exactly one '/'.
QString CarpetaRelay(const QString& carpeta);

// How the relay is started for one lookup: the program in the relay folder,
// the arguments -adquiriente, the folder, the user, the placeholder where
// the password stood, the identity code and the identification, and the
// password in the environment.
struct TLlamadaRelay {
    QString Programa;
    QStringList Argumentos;
    plataforma::VariablesEntorno Entorno;
};
TLlamadaRelay LlamadaAdquiriente(const QString& carpeta, const QString& usuario, const QString& clave,
                                 const QString& codigo, const QString& identificacion);

// Runs the lookup of the identification of a document class (its letter
// first) with the provider parameters of db and the relay in carpetaRelay,
// waiting for the relay with no time limit. Any failure on the way (the
// database, a relay that cannot start, a missing or malformed answer)
// leaves resultado empty; so does an identification that
// IdentificacionParaArchivo refuses, and then no relay is started.
void ConsultarAdquiriente(fb::Database& db, const QString& carpetaRelay, const QString& clase,
                          TRestAdquiriente& resultado, const QString& identificacion);

// A registered name split into given names and surnames as the customer
// record takes them: the first 60 characters, the first two words to
// Nombres, the rest to Apellidos (a single word to Apellidos), each cut to
// 30 characters.
struct TNombreAdquiriente {
    QString Nombres;
    QString Apellidos;
};
TNombreAdquiriente DividirNombreAdquiriente(const QString& nombre);
