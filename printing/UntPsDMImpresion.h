#pragma once
// The print data module: one instance per process, created at start by both
// main programs (the back office when its main window opens, the till right
// after its own data module) and living until the program ends.
//
// Its three layout tables are bound by the owner to whichever database and
// transaction it prints from: the back office to the store database and its
// global transaction, the till's capture screen to the station database, the
// cash audit to the connection it prints from. Every statement of the
// module runs on the database and transaction of TblFormas. The owner also
// stores the code of the user (the back office's logged-in user, the till's
// cashier) that goes into CODIGO_USUARIO of every row the module inserts.
//
// Layouts are written through the module in a transaction of their own
// (printing/FilasFormato.h): a save never commits another screen's pending
// work in the shared transaction, and a failed save leaves nothing behind.
#include "printing/FilasFormato.h"

#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// One of the module's layout tables: its name, fields and index field, and
// the database and transaction it is bound to. The owner binds it before
// use and unbinds it before that database or transaction goes away; the
// rows are read and written through the layout unit and the statements.
class TTablaImpresion {
public:
    TTablaImpresion(QString tabla, QString campoIndice, QStringList campos);

    const QString& TableName() const { return tabla_; }
    const QString& IndexFieldNames() const { return indice_; }
    const QStringList& Campos() const { return campos_; }

    void Enlazar(fb::Database& db, fb::Transaction& tr);
    // Closes the table and forgets its database.
    void Desenlazar();
    bool Enlazada() const { return db_ != nullptr; }
    // Raise impresion::ErrorImpresion when the table is not bound.
    fb::Database& Database() const;
    fb::Transaction& Transaction() const;

    // Opening starts the bound transaction when it is not active. Raises
    // impresion::ErrorImpresion when the table is not bound.
    void Open();
    void Close() { activa_ = false; }
    bool Active() const { return activa_; }

private:
    QString tabla_;
    QString indice_;
    QStringList campos_;
    fb::Database* db_ = nullptr;
    fb::Transaction* tr_ = nullptr;
    bool activa_ = false;
};

// A statement of the module: its text, run on the database and transaction
// of TblFormas (TDMImpresion::Preparar).
struct TSentenciaImpresion {
    QString SQL;
};

class TDMImpresion : public QObject {
    Q_OBJECT
public:
    // Owned by propietario (the application at the till, the main window in
    // the back office) when one is given.
    explicit TDMImpresion(QObject* propietario = nullptr);
    ~TDMImpresion() override;

    // ---- Components, in the order the module declares them -----------------

    TTablaImpresion TblFormas;    // FORMAS, by INDICE_PRIMARIO: the layouts' objects
    TTablaImpresion TblVariable;  // VARIABLES, by CODIGO: the print variables and their formats
    TTablaImpresion TblFormatos;  // FORMATOS: the layouts
    // The variable numbers of a layout's objects, highest first (:Codigo).
    const TSentenciaImpresion IBQyFormas;
    // The text size of a variable in the print data sets (:Codigo).
    const TSentenciaImpresion IBSqlVariable;
    // The header row and the lines of an inventory document being printed;
    // their fields are made for each document. The lines are loaded from
    // IBQyDetalle (its text set at run time) with CargarConsulta.
    datos::TClientDataSet CdsInvMaestro;
    datos::TClientDataSet CdsInvDetalle;
    TSentenciaImpresion IBQyDetalle;
    // Name, identification, check digit, address, city name and phones of
    // the store :Almacen.
    const TSentenciaImpresion IBSqlAlmacen;
    // Type, highest concept, class, type name and the totals of the
    // inventory document :documento of :almacen on :fecha.
    const TSentenciaImpresion IBSqlDocumento;
    // Texts set at run time.
    TSentenciaImpresion IBSql;
    TSentenciaImpresion SqlProveedor;

    // Free for the print preparation (the variable being added).
    int Tag = 0;

    // ---- Binding and the user ----------------------------------------------

    // Binds the three tables to the database and transaction.
    void EnlazarTablas(fb::Database& db, fb::Transaction& tr);
    // Closes the three tables and forgets their database.
    void CerrarTablas();

    // The user code written into CODIGO_USUARIO of every inserted row.
    qint16 CodigoUsuario() const { return usuario_; }
    void SetCodigoUsuario(qint16 codigo) { usuario_ = codigo; }

    // A query of the statement on the database and transaction of TblFormas;
    // freed by its owner on every path. Raises impresion::ErrorImpresion
    // while TblFormas is not bound.
    std::unique_ptr<fb::Query> Preparar(const TSentenciaImpresion& sentencia) const;

    // "Enero" ... "Diciembre" for 1 to 12; "Enero" for any other number.
    static QString NombreMes(int mes);

    // ---- Layouts, on the database of TblFormas -----------------------------

    // Reads the layout through the tables' transaction; false when there is
    // no layout of that code.
    [[nodiscard]] bool LeerFormato(int codigo, impresion::Formato& formato) const;
    // Writes the layout whole in a transaction of its own, with the user
    // code; a layout of code 0 is new and takes its code from
    // GenerarCodigo("FORMATOS") first. Raises fb::Error when the database
    // refuses (nothing is left written).
    void GrabarFormato(impresion::Formato& formato);
    void EliminarFormato(int codigo);

    // ---- New codes (the back office's designer) ----------------------------

    // MAX(columna) + 1 of the table, 1 for an empty table. Raises
    // impresion::ErrorImpresion for a name that is not a plain identifier.
    int SiguienteCodigoTabla(const QString& tabla, const QString& columna) const;
    // The code itself when no layout has it; otherwise the highest layout
    // code plus 1, to which the generator GEN_FORMATOS is moved so that the
    // next GenerarCodigo continues from there.
    int ValidarCodigoFormato(int codigo);
    // The next value of the generator GEN_<sufijo>, through
    // ValidarCodigoFormato: a generator behind the stored layouts is
    // repaired on the spot.
    int GenerarCodigo(const QString& sufijo);

private:
    qint16 usuario_ = 0;
};

// The process's print data module; the module clears it when it goes.
extern TDMImpresion* DMImpresion;
// The print data module; ErrorImpresion "No hay módulo de impresión." when there is none.
TDMImpresion& ModuloImpresion();
