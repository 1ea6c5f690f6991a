#pragma once
// The rules of the customers (CLIENTE), suppliers (PROVEEDOR) and payment
// entities (ENTIDAD) catalogs without their windows: the movement guards
// of "Borrar" and of the identification, the state of the e-invoicing
// provider the buyer lookup needs, how a name found at the DIAN fills a
// customer, the city data a contact city brings, and the commission check
// of a card administrator. The document classes and the identification's
// key filter are the ones both programs share (common/caja/ReglasClientes.h): both keep one
// list. Statements run in the table's own transaction and raise fb::Error.
#include "backoffice/core/TablaBD.h"
#include "common/AdquirienteDian.h"

#include <QString>
#include <QVariant>

// ---- Customers ---------------------------------------------------------------------------

inline const QString kClienteConMovimiento =
    QStringLiteral("El cliente no se puede borrar ya que presenta movimiento a la fecha");
inline const QString kAdquirienteNoEncontrado = QStringLiteral("El adquiriente no fue encontrado");

// Whether the customer has sales (MOVIMIENTOM) or notebook entries
// (CUADERNO_CLIENTES): it cannot be deleted and its identification stays.
bool ClienteConMovimiento(TTablaBD& tabla, const QVariant& identificacion);

// FPA_ESTADO of e-invoicing provider 1 (FEL_PARAMETROS); 0 when it has no
// row or no state. The buyer lookup acts only while it is 1.
int EstadoProveedorFE(TTablaBD& tabla);

// A name found at the DIAN as the customer record takes it: the first 60
// characters split at blanks, the first word (and the second when there is
// one) to Nombres joined by one blank, every later word to Apellidos joined
// by blanks, each cut to its 30 characters. (The till's dialog splits
// differently: DividirNombreAdquiriente.)
TNombreAdquiriente DividirNombreCliente(const QString& nombre);

// The question before the found data is written into the customer.
QString PreguntaGuardarAdquiriente(const TRestAdquiriente& adquiriente);

// What a city of CIUDAD, looked up by its DANE code, gives a customer's
// contact: CITY, STATE_CODE and STATE. Found false when no row has that code.
struct TCiudadDane {
    bool Encontrada = false;
    QString Nombre;              // CIU_NOMBRE
    QString CodigoDepartamento;  // CIU_CODIGO_DEPARTAMENTO
    QString Departamento;        // CIU_NOMBRE_DEPARTAMENTO
};
TCiudadDane CiudadPorCodigoDane(TTablaBD& tabla, const QString& codigoDane);
// The same read in tr.
TCiudadDane CiudadPorCodigoDane(fb::Transaction& tr, const QString& codigoDane);

// ---- Suppliers ---------------------------------------------------------------------------

inline const QString kProveedorConMovimiento =
    QStringLiteral("El proveedor no se puede borrar ya que presenta movimiento a la fecha");

// Whether the supplier has notebook entries (CUADERNO_PROVEEDORES).
bool ProveedorConMovimiento(TTablaBD& tabla, const QVariant& identificacion);

// ---- Payment entities --------------------------------------------------------------------

inline const QString kEntidadConMovimiento =
    QStringLiteral("La entidad no se puede borrar ya que presenta movimiento asociado");
inline const QString kComisionIncompleta = QStringLiteral(
    "Selecciono la opcion Calcular comisión bancaria pero no ha dilegenciado los campos obligatorios. Por favor "
    "verifique.");
// TIPO of a card administrator: only it has card class, card kind and
// commissions.
inline const QString kAdministradorTarjetas = QStringLiteral("T");

// Whether any payment line (MOVIMIENTO_MODPAGOS) names the entity.
bool EntidadConMovimiento(TTablaBD& tabla, const QVariant& codigo);

// The row of ENTIDAD under edit has "Calcular comisión bancaria" ticked
// while one of NIT_BANCO, CUENTA_BANCARIA, CUENTA_CONTABLE or
// PORCENTAJE_COMISION is empty.
bool ComisionIncompleta(const datos::TDataSet& entidad);

// An entity saved as another type than a card administrator keeps no card
// class nor card kind.
void LimpiarDatosTarjeta(datos::TDataSet& entidad);
