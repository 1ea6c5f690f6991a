#pragma once
// The reading step of the import screens: the rows of an import file go
// into the screen's in-memory data set, each appended, filled column by
// column onto the data fields in their declared order, and posted (its
// OnNewRecord defaults, BeforePost checks and unique indexes apply); a row
// that fails is cancelled and handed to the error list with its line
// number, and the reading goes on. Fields beyond the file's last column keep
// what OnNewRecord gave them; columns beyond the last field are ignored.
#include "backoffice/interchange/LectoresImportacion.h"
#include "common/ClientDataSet.h"

#include <exception>
#include <functional>

// The text the error list shows for a row's error, by its kind: a value the
// field refuses "Valor no válido para el campo" + what follows, a repeated
// key "Este registro ya se encuentra en el archivo", a cell that does not
// convert "No se pudo convertir el tipo de dato ingresado " + what follows;
// every other message as it is. In all of them " into type " becomes
// " a un tipo ".
QString TextoErrorImportacion(const plataforma::Error& error);

// One line of the error list: "Linea No <numero>: <mensaje>".
QString LineaErrorImportacion(int numeroLinea, const QString& mensaje);

struct TEventosLectura {
    // A row failed; numeroLinea holds its number meanwhile.
    std::function<void(const QString& mensaje)> Error;
    // After every row: the file's bytes read so far and its size.
    std::function<void(qint64 leidos, qint64 total)> Avance;
};

struct TResultadoLectura {
    int Aceptadas = 0;
    int Rechazadas = 0;
};

// Puts the rows into cds (open). numeroLinea is the screen's line counter:
// it holds each row's number while the row is handled and goes one past it
// afterwards, empty rows included. Raises nothing for a row; what the
// events raise goes through.
TResultadoLectura LlenarImportacion(datos::TClientDataSet& cds, const TContenidoImportacion& contenido,
                                    const TFormatosImportacion& formatos, int& numeroLinea,
                                    const TEventosLectura& eventos);
