#pragma once
// The product list (TListaArticulos::CdsArticulos) read once and then
// brought up to date by the rows each login's catalog copy changed, instead
// of the whole catalogue read at every login.
//
// A list made from a station file (or the template) names the copies of
// PRODUCTO and UNIDAD it was read after (COPIA_CATALOGO.COPIA, a new name at
// every copy). It is kept in memory for the next login of the same program
// and as an image file beside the databases. The next login's copy tells the
// copy each table stood as before it, checked by the copy itself (every row
// of the table a recorded copy's, none deleted since), and the keys it
// replaced, added or deleted: a kept list named after those copies takes the
// new rows of those products' codes, and is then what a whole read of the
// catalogue gives, order by order. A list kept after other copies, an image
// that is damaged or was made by other fields, a changed unit, or more codes
// than kMaximoCodigosCambiados read the catalogue whole.
#include "common/DataSetCompacto.h"
#include "platform/Firebird.h"
#include "till/transfer/CopiaCatalogos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <set>
#include <thread>

// Past this many products' codes changed by one copy, the whole catalogue
// reads faster than the changed rows do.
inline constexpr int kMaximoCodigosCambiados = 5000;

// The product list's fields, on a data set without any; its arrival order
// LlegadaArticulos, as the catalogue statement reads the rows.
void DefinirCamposArticulos(datos::TDataSetCompacto& d);
// NOMBRE, CODIGO, SUBCODIGO.
const QStringList& LlegadaArticulos();

// The station's product list comes from LISTA_PRODUCTOS (PRODUCTOS_VARIABLES
// has rows and the file has that object), not from the catalogue.
bool UsaListaProductos(fb::Database& db, fb::Transaction& tr);

// The catalogue read whole from db into d (ConsultaCatalogoArticulos), a
// kit's Precio worked out from its components (ValorKit). Raises fb::Error;
// a kit whose value cannot be read leaves its text in errores.
void LeerArticulos(fb::Database& db, fb::Transaction& tr, datos::TDataSetCompacto& d, QStringList& errores);

// The copies of PRODUCTO and UNIDAD a list was read after; empty names when
// the station names none.
struct TOrigenArticulos {
    QString producto, unidad;
    bool Nombrado() const { return !producto.isEmpty() && !unidad.isEmpty(); }
    bool operator==(const TOrigenArticulos&) const = default;
};

// What COPIA_CATALOGO of db names now.
TOrigenArticulos OrigenArticulos(fb::Database& db, fb::Transaction& tr);

// The image file: written whole or not at all (a temporary file renamed),
// its bytes checked when read.
// False when it could not be written.
bool GuardarImagenArticulos(const QString& archivo, const TOrigenArticulos& origen, const QByteArray& imagen);
// True with d opened from the image and its origin; false, d as it was,
// when the file is missing, damaged or made by a list of other fields.
bool LeerImagenArticulos(const QString& archivo, TOrigenArticulos& origen, datos::TDataSetCompacto& d);

class TArticulosGuardados {
public:
    TArticulosGuardados() = default;
    TArticulosGuardados(const TArticulosGuardados&) = delete;
    TArticulosGuardados& operator=(const TArticulosGuardados&) = delete;
    ~TArticulosGuardados();

    enum class Forma { Ninguna, Entera, PorCambios };
    // After a login's copy into db (cambios: what it did, TCambiosCatalogos):
    // the list of db made from the list kept in memory, or from the image
    // file imagen, or otraImagen (the template's, for a station file made
    // from it), by the copy's changes when one of them was named after the
    // copies the tables stood as before; otherwise read whole. Kept in
    // memory for Tomar and the next login, and written to imagen by a thread
    // of its own while the capture starts (removed when the copy names no
    // copy or the station reads LISTA_PRODUCTOS, when nothing is made). How
    // it was made. Raises fb::Error.
    Forma Preparar(fb::Database& db, const TCambiosCatalogos& cambios, const QString& imagen,
                   const QString& otraImagen = {});
    // The template's list after its copy (cambios), made from the station's
    // list Preparar made, when both copies started from the same copies of
    // PRODUCTO and UNIDAD (the station file was made from the template): the
    // rows of the codes either copy changed read again from the template.
    // Written to imagen as Preparar writes, which is removed when the list
    // cannot be made so. True when made. Raises fb::Error.
    bool GuardarParaPlantilla(fb::Database& plantilla, const TCambiosCatalogos& cambios, const QString& imagen);
    // Waits for the image file being written.
    void Esperar();
    // The list Preparar made for db into d, once, while db's COPIA_CATALOGO
    // still names the copies it was made after; false otherwise (d as it
    // was). errores: those of its kits.
    bool Tomar(fb::Database& db, fb::Transaction& tr, datos::TDataSetCompacto& d, QStringList& errores);
    void Olvidar();

private:
    void Escribir(const QString& archivo, const TOrigenArticulos& origen, const QByteArray& imagen);

    QString base_;  // the database's connection path
    TOrigenArticulos origen_;
    QByteArray imagen_;
    QStringList errores_;
    bool listo_ = false;  // made by Preparar and not yet taken
    // What the copy Preparar followed started from, and the codes it changed.
    TOrigenArticulos antes_;
    std::set<qint32> codigos_;
    std::thread escritor_;
};

// The program's kept product list.
TArticulosGuardados& ArticulosGuardados();
