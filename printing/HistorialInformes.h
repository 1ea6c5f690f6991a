#pragma once
// The archive of saved reports: each user's archived reports are ".QRP"
// files named "HIS..." in the user's data folder (plataforma::CarpetaDatos,
// which outlives the program, unlike the temporary folder), listed in
// HISTORIAL.DAT there, written in the in-memory table's own file format.
// A user keeps at most 99 archived reports; user 1 sees every user's.
#include "common/ClientDataSet.h"
#include "printing/PaginasImpresas.h"

#include <QString>

#include <vector>

namespace impresion {

inline constexpr int kMaximoInformesArchivados = 99;
inline constexpr int kUsuarioVeTodos = 1;

// The archive's folder and list file.
QString CarpetaHistorial();
QString ArchivoHistorial();

// One archived report as the archive browser lists it.
struct TEntradaHistorial {
    int consecutivo = 0;
    QString texto;    // NombreInforme without its first 10 characters, ",(", Fecha, "-", Hora, ")"
    QString archivo;  // NombreArchivo
};

class THistorialInformes {
public:
    THistorialInformes();

    // NombreInforme (string 255), NombreArchivo (string 255), Usuario
    // (small integer), Fecha (date), Hora (date and time of the day),
    // Consecutivo (integer, one above the highest so far).
    datos::TClientDataSet ClntDtStHistorial;

    // Reads HISTORIAL.DAT when it exists, else opens the list empty. Raises
    // datos::ErrorDatos when the file is not a valid list.
    void Cargar();
    // Writes HISTORIAL.DAT (the folder made when missing), unfiltered.
    void Grabar();

    // Archives the finished report under titulo for usuario: a new "HIS"
    // file in the archive's folder, its entry, then the user's oldest entry
    // and file dropped while the user has more than 99 ("Archivo no existe"
    // when that file cannot be deleted; its entry goes all the same), and
    // the list written. A report titled exactly "Archivador" is not archived
    // ("No ha cargado ningun reporte que se pueda archivar."): false then.
    // Raises ErrorArchivoPaginas when the file cannot be written.
    bool Archivar(const TDocumentoPaginas& informe, const QString& titulo, int usuario);

    // The list read again, newest first: every entry for user 1, the user's
    // own for any other.
    std::vector<TEntradaHistorial> Entradas(int usuario);
    // Deletes the entry and its file and writes the list; false when there
    // is no such entry.
    bool Borrar(int consecutivo);

private:
    void QuitarFiltro();
};

}  // namespace impresion
