#pragma once
// The imports of customers (CLIENTE) and users (USUARIO) without their
// windows (TImportacionRegistros, Importacion.h): each screen's record
// (DisenosImportacion.h), the checks of a row as it is read, and the
// writing: new customers and users inserted, existing ones (same
// IDENTIFICACION, same CODIGO) updated in the ticked columns only.
//
// Customers: a new one is a frequent customer (TIPO_CLIENTE "F"); the
// contact's city code fills the contact's city and department names, and
// updating the code updates the names with it.
//
// Users: a row that will be inserted passes the new user's checks whether
// or not existing users are updated; its password is enciphered as the row
// is read (CifrarClave, for USUARIO.CLAVE's 100 characters) and only the
// enciphered text stays in the row, so the password never reaches the grid,
// the error list, a message or the store in the clear; an empty password, or
// one that cannot be enciphered, refuses the row with the reason. The
// password is never among the updated columns.
#include "backoffice/interchange/Importacion.h"

#include <QSet>

class TImportacionClientes : public TImportacionRegistros {
public:
    using TImportacionRegistros::TImportacionRegistros;
    void Preparar(datos::TClientDataSet& cds) override;
    void Comprobar(datos::TDataSet& fila) override;
    std::span<const TCasillaActualizacion> Casillas() const override;
    QString SentenciaInsercion() const override;
    void Grabar(const datos::TDataSet& fila) override;

protected:
    // CITY_CODE ticked updates CITY, STATE_CODE and STATE with it.
    QStringList ColumnasActualizacion() const override;
};

class TImportacionUsuarios : public TImportacionRegistros {
public:
    explicit TImportacionUsuarios(fb::Transaction& tr);
    void Preparar(datos::TClientDataSet& cds) override;
    void Comprobar(datos::TDataSet& fila) override;
    std::span<const TCasillaActualizacion> Casillas() const override;
    QString SentenciaInsercion() const override;
    void Grabar(const datos::TDataSet& fila) override;

    // The login names (USUARIO) of the rows accepted so far, created empty
    // with the screen.
    datos::TClientDataSet CdsUsuario;
};

// USUARIO.CLAVE's characters.
inline constexpr int kLargoClaveUsuario = 100;
