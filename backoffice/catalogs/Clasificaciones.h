#pragma once
// The classification tree of the store: the code structure
// (ESTRUCTURA_CLASIFICACION, digits per level) and what the classifications
// catalog and the products catalog work out from it, and the inventory
// accounts of a classification per document type (CUENTA_DOCUMENTO).
//
// A code of level n is the code of its parent (level n-1) followed by the
// digits of level n; its length is the sum of the digits of levels 1..n.
// A code whose length matches no running sum has no level and no parent
// (the database refuses it on post).
//
// Every routine reads and writes in the caller's transaction and raises
// fb::Error with the engine's message.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

// The code structure as read in ascending NIVEL.
class TEstructuraClasificacion {
public:
    TEstructuraClasificacion() = default;
    explicit TEstructuraClasificacion(std::vector<int> digitos) : digitos_(std::move(digitos)) {}
    // "SELECT NIVEL, NUMERO_DIGITOS FROM ESTRUCTURA_CLASIFICACION" in
    // ascending NIVEL (a null digit count counts 0).
    static TEstructuraClasificacion Leer(fb::Transaction& tr);

    // Digits of each level, level 1 first.
    const std::vector<int>& Digitos() const { return digitos_; }
    bool Vacia() const { return digitos_.empty(); }
    int Niveles() const { return int(digitos_.size()); }
    // The sum of every level's digits: the length of a last-level code.
    int Longitud() const;
    // The level whose running sum is the code's length; 0 for none.
    int NivelDeCodigo(const QString& codigo) const;
    // The code without its own level's digits; empty at level 1 and for a
    // length that matches no level.
    QString CodigoPadre(const QString& codigo) const;
    // Whether the code is of the last level (the only one a product takes).
    bool EsUltimoNivel(const QString& codigo) const;

private:
    std::vector<int> digitos_;
};

// "SELECT COUNT(*) REGISTROS FROM ESTRUCTURA_CLASIFICACION" gives more than 0.
bool HayEstructuraClasificacion(fb::Transaction& tr);
// Whether CLASIFICACION holds the code.
bool ExisteClasificacion(fb::Transaction& tr, const QString& codigo);
// Whether a product is classified under the code (its code then stays).
bool ClasificacionEnUso(fb::Transaction& tr, const QString& codigo);

// NOM_CAR1 .. NOM_CAR10 of a classification, as stored (null stays null).
using TNombresCaracteristicas = std::array<QVariant, 10>;
inline constexpr int kCaracteristicas = 10;
// "NOM_CAR1" .. "NOM_CAR10" (n from 1).
QString CampoCaracteristica(int n);
// The existing parent of the code in the structure: empty when the code has
// no parent or the parent is not stored.
QString PadreExistente(fb::Transaction& tr, const TEstructuraClasificacion& estructura, const QString& codigo);
TNombresCaracteristicas LeerCaracteristicas(fb::Transaction& tr, const QString& codigo);
// Each null name of nombres takes the parent's; what changed is true.
bool HeredarCaracteristicas(TNombresCaracteristicas& nombres, const TNombresCaracteristicas& padre);

// ---- Inventory accounts per document type (CUENTA_DOCUMENTO) -------------------------------------

// The four account columns, the only names that go into a statement.
enum class TColumnaCuenta { Debito, Credito, DebitoNiif, CreditoNiif };
inline constexpr std::array<TColumnaCuenta, 4> kColumnasCuenta = {
    TColumnaCuenta::Debito, TColumnaCuenta::Credito, TColumnaCuenta::DebitoNiif, TColumnaCuenta::CreditoNiif};
// DEBITO, CREDITO, DEBITO_NIIF, CREDITO_NIIF.
QString NombreColumnaCuenta(TColumnaCuenta columna);
// An empty text, null or "0": no account.
bool SinCuenta(const QVariant& cuenta);

// A row "0", "0", "0", "0" for every base document type (DOCUMENTO) the
// classification lacks. Gives the rows added.
int AgregarCuentasBase(fb::Transaction& tr, const QString& clasificacion);
// The same for the store's own entry ("EB") and exit ("SB") types of
// LISTA_DOCUMENTOS that are not base types; a type listed as both, or
// already holding a row of the classification, is added once or not at all.
int AgregarCuentasPropias(fb::Transaction& tr, const QString& clasificacion);
// The classification and every one below it (code starting with it) whose
// account of tipo in columna is empty or "0" get cuenta. Gives the
// classifications written.
int PropagarCuenta(fb::Transaction& tr, const QString& clasificacion, const QString& tipo, TColumnaCuenta columna,
                   const QString& cuenta);
// Deletes the classification's rows whose four accounts are empty texts
// (rows holding "0" stay). Gives the rows deleted.
int BorrarCuentasVacias(fb::Transaction& tr, const QString& clasificacion);

// The inventory-accounts grid of a classification: the base document types,
// then the store's own types, with their four accounts (fields TIPO,
// NOMBRE, CLASIFICACION, DEBITO, CREDITO, DEBITO_NIIF, CREDITO_NIIF). Rows
// are neither added nor deleted; a posted edit writes the row at once (by
// its old TIPO and CLASIFICACION) and each changed account is propagated to
// the classifications below (PropagarCuenta). A write that fails leaves the
// row in edit and nothing stored.
class TCuentasInventario {
public:
    explicit TCuentasInventario(fb::Transaction& tr);
    datos::TClientDataSet& Datos() { return cds_; }
    // Reads the rows of the classification again.
    void Abrir(const QString& clasificacion);
    void Cerrar() { cds_.Close(); }
    // Posts a pending edit.
    void GrabarPendiente();

private:
    void Escribir();

    fb::Transaction& tr_;
    datos::TClientDataSet cds_;
};
