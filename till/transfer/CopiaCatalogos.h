#pragma once
// The login's copy of one catalog table from the store into a station file
// by what changed since the station's last copy, always with the rows a
// whole copy (emptied, then TransferirTabla in mode "I") would leave.
//
// Each copy records in the station file (COPIA_CATALOGO and
// COPIA_CATALOGO_TRANSACCION, numbered changes 1270-1273) the store it read,
// the store's oldest active transaction read before it started, the shapes
// of both tables and of the column list, the rows it left and its own
// transaction. The next copy then trusts the station's rows only when all of
// that still holds: the same store, not restored since (its oldest active
// transaction has not gone back), the same shapes, every station row written
// by a recorded copy and none deleted at the till (the same count). Then:
// - the store's rows written since the mark (RDB$RECORD_VERSION at or above
//   it) replace the station's rows of their keys: any transaction that
//   committed after the last copy's snapshot was active, or not yet started,
//   when the mark was read, so its number is at least the mark;
// - the rows the store deleted (or whose key changed) show as more station
//   rows than store rows, and only then are the store's keys compared.
// Anything else (no primary key in the station, CLIENTE read from the bonus
// procedure, no record) copies the whole table. The copy runs in the
// caller's station transaction, which must be a snapshot (Instantanea): the
// store is then read, through the external data source, at one moment.
//
// Each copy has a name of its own (COPIA_CATALOGO.COPIA, new every time).
// Followed (SeguirCambios), it tells for each table the copy the table stood
// as before (when it was copied by its changes) and the keys it replaced,
// added or deleted, so that what the till made from the table (its product
// list) can be brought up to date by those rows alone.
#include "common/BloqueTransferencia.h"
#include "platform/Firebird.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <utility>
#include <vector>

// The keys one copy found deleted from the store, per table, with the
// record (store and mark) it copied from.
struct TBajasCatalogo {
    QString origen;
    double marca = 0;
    std::vector<QVariantList> claves;  // the key's values in its order
};
using TBajasCatalogos = QHash<QString, TBajasCatalogo>;

// What one copy did to a table.
struct TCambiosCatalogo {
    // The copy the table stood as before, when this one copied only its
    // changes; empty when it was copied whole (or the station names no copy).
    QString anterior;
    // This copy, as the station now names it (empty without a record).
    QString copia;
    std::vector<QVariantList> claves;  // replaced, added or deleted, the key's values in its order
};
using TCambiosCatalogos = QHash<QString, TCambiosCatalogo>;

class TCopiaCatalogos {
public:
    // Reads the store's mark, identity and table shapes in a transaction of
    // its own on almacen (before tr reads the store) and the station's record
    // in tr. vaciar: a table copied whole is emptied first even when the
    // station keeps no record (a station file that existed before the start).
    // Raises fb::Error.
    TCopiaCatalogos(fb::Database& almacen, fb::Database& estacion, fb::Transaction& tr, bool vaciar);

    // The station file has the record's tables (an older one copies whole).
    bool ConRegistro() const { return conRegistro_; }

    // Copies tabla (a catalog table with a column list, mode "I", read whole
    // from the store), by changes when the record allows it, and records the
    // copy. Raises ErrorTransferencia (TransferirTabla.h) or fb::Error; the
    // caller rolls tr back.
    void Copiar(const QString& tabla);

    // Empties tabla before a whole copy the caller makes itself (CAJA,
    // ALMACEN), when vaciar or the station keeps a record, and forgets the
    // table's record.
    void PrepararCopiaEntera(const QString& tabla);

    // Cambios to tell what each Copiar did (called before them).
    void SeguirCambios() { seguir_ = true; }
    // What this copy did to each table it copied, when followed.
    const TCambiosCatalogos& Cambios() const { return cambios_; }

    // The keys this copy found deleted from the store.
    const TBajasCatalogos& Bajas() const { return bajas_; }
    // Keys another copy from the same record found deleted (the day's file
    // for the template made it): a table whose record matches drops them
    // first, so its count needs no search for them.
    void Pista(const TBajasCatalogos& bajas) { pista_ = bajas; }

private:
    struct Registro {
        QString origen;
        int formatoOrigen = -1;
        int formatoCaja = -1;
        QString lista;
        double marca = 0;
        int filas = 0;
        QList<double> transacciones;
        QString copia;
    };
    // What the block of the changed rows did, with the store's count.
    struct Cambiadas {
        int borradas = 0, insertadas = 0, filasTienda = 0;
        std::vector<QVariantList> claves;  // of the rows written, when the table is followed
    };
    void LeerRegistros();
    void CopiarEntera(const QString& tabla);
    void CopiadaEntera(const QString& tabla);
    bool CopiarPorCambios(const QString& tabla, const Registro& r);
    bool SoloFilasDeCopias(const QString& tabla, const Registro& r) const;
    int QuitarBajasConocidas(const QString& tabla, const Registro& r, std::vector<QVariantList>& claves);
    Cambiadas CopiarCambiadas(const QString& tabla, const Registro& r);
    QString BloqueCambiadas(const QString& tabla) const;
    std::pair<QString, QString> TramosDistintos(const QString& tabla) const;
    std::vector<QVariantList> QuitarBorradas(const QString& tabla);
    std::vector<QVariantList> FilasBloque(const QString& texto, double marca = -1) const;
    void Registrar(const QString& tabla, bool entera, bool escribio = true);
    void Olvidar(const QString& tabla);
    QString FirmaLista(const QString& tabla) const;
    std::vector<TColumnaTransferencia> Clave(const QString& tabla) const;

    fb::Database& almacen_;
    fb::Database& estacion_;
    fb::Transaction& tr_;
    bool vaciar_;
    bool conRegistro_ = false;
    bool conCopia_ = false;  // COPIA_CATALOGO names its copies
    QString copia_;
    bool bono_ = false;
    QString origen_;
    double marca_ = 0;
    double transaccion_ = 0;
    QHash<QString, int> formatosOrigen_, formatosCaja_;
    QHash<QString, QStringList> clavesCaja_;  // the station's primary keys
    QSet<QString> otrasUnicas_;               // tables with other unique indices
    QHash<QString, Registro> registros_;
    TBajasCatalogos bajas_, pista_;
    bool seguir_ = false;
    TCambiosCatalogos cambios_;
};
