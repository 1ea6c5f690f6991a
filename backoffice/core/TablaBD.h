#pragma once
// TTablaBD: one table of a database as a data set. It has the field, state
// and event model of every data set of the suite (common/DataSet.h), so the
// one item model (TModeloDataSet) and the grids and detail editors bind it
// as they bind the in-memory TClientDataSet.
//
// Fields are made when the object is made, from the engine's description of
// the table's columns (types and sizes as TClientDataSet::CargarConsulta
// gives them; NOT NULL columns are required; computed columns read only),
// so a screen sets labels, formats and hooks before it opens the table.
// Opening reads every row, ordered by IndexFieldNames when set, in the
// transaction the table was given; Filter and OnFilterRecord work on the
// rows read. With ReordenarAlGrabar a row posted to an ordered table takes
// its place in that order at once (the links hear it moved), as the next
// reading would show it.
//
// Post and Delete write at once in that transaction, which its owner (the
// screen) commits or rolls back: an insert naming every column, an update
// setting every column where the key holds its old value, a delete by the
// old key. The key is the one given, else the table's primary key, else the
// row's RDB$DB_KEY. What the engine leaves in the written row (values set by
// triggers) is read back into it.
//
// A failed write leaves the data set in its editing state with the row as
// it was typed, and raises:
//   - ErrorGrabacion with kMensajeBloqueo when another transaction (another
//     screen of this program or another client) holds the row: the
//     transactions of the screens do not wait, so the program never freezes;
//   - for a post, ErrorGrabacion with the Spanish message of the first of
//     Traducciones whose fragment the engine's message holds (matched
//     case-sensitively); a delete keeps the engine's error;
//   - ErrorGrabacion with kMensajeNoEncontrado when an update or delete finds
//     its row gone (another user deleted it);
//   - otherwise the engine's fb::Error as it came.
// Grabar and Borrar are Post and Delete for a form's buttons: they show an
// ErrorGrabacion in the error box themselves, once the operation is over.
#include "common/DataSet.h"
#include "platform/Error.h"
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace datos::detalle {
class Expresion;
}

// A write the table refused with a message for the user (Mensaje()); the
// engine's own message, when it came from one, is Causa().
class ErrorGrabacion : public plataforma::Error {
public:
    explicit ErrorGrabacion(const QString& mensaje, QString causa = {});
    const QString& Causa() const { return causa_; }

private:
    QString causa_;
};

inline const QString kMensajeBloqueo = QStringLiteral(
    "El registro está siendo modificado por otro usuario o en otra pantalla. Por favor intente nuevamente.");
inline const QString kMensajeNoEncontrado =
    QStringLiteral("El registro ya no existe: otro usuario lo borró. Por favor actualice la información.");

// A known database error of a table and the message that replaces it.
struct TTraduccionError {
    QString Fragmento;
    QString Mensaje;
};

class TTablaBD : public datos::TDataSet {
public:
    // tabla is a plain table name; clave the columns the writes go by (empty:
    // the table's primary key, else RDB$DB_KEY). A read-only transaction
    // makes a read-only data set. Raises fb::Error when the table cannot be
    // described (closed connection, missing table) and plataforma::Error for
    // a name that is not a plain identifier or an unknown key column.
    TTablaBD(fb::Transaction& transaccion, const QString& tabla, const QStringList& clave = {});
    ~TTablaBD() override;

    const QString& TableName() const { return tabla_; }
    // The columns the writes go by; empty when they go by RDB$DB_KEY.
    QStringList Clave() const;
    fb::Transaction& Transaccion() const { return tr_; }
    fb::Database& Base() const { return tr_.DB(); }

    // The order of the rows from the next open: field names separated by
    // ';' (ErrorDatos CampoNoExiste for an unknown one); empty: the engine's.
    void SetIndexFieldNames(const QString& campos);
    const QString& IndexFieldNames() const { return orden_; }

    // A condition on the rows read from the next open, in the caller's own
    // constant text ("MODALIDAD_PAGO = 4"; never a user's input); empty:
    // every row. The filter then works on those rows.
    void SetCondicionLectura(const QString& condicion) { condicion_ = condicion; }
    const QString& CondicionLectura() const { return condicion_; }

    // Reads the rows again (after a rollback, or to see other users' work);
    // the cursor stays on the row of the same key when it is still there.
    void Refrescar();

    // Post / Delete; an ErrorGrabacion is shown as an error box ("Error",
    // OK) after the operation and gives false, the row still being edited;
    // Abort() gives false without a message; other errors are raised.
    bool Grabar();
    bool Borrar();

    // A posted row moves at once to its place in the order of
    // IndexFieldNames (a list that keeps its order); off, it stays where it
    // was typed until the table is read again, as a routine that walks the
    // rows while it changes their order needs.
    bool ReordenarAlGrabar = false;

    // Known errors of the table's posts, in the order they are looked for.
    std::vector<TTraduccionError> Traducciones;
    // Just before a row is written: may change the values that are written
    // and kept (anterior: the row as stored, null for a new row). An error
    // raised here stops the write; nothing is stored.
    std::function<void(TTablaBD&, std::vector<QVariant>& fila, const std::vector<QVariant>* anterior)> AntesDeEscribir;

protected:
    int NumeroRegistros() const override;
    const std::vector<QVariant>& Registro(int fila) const override;
    void AbrirAlmacen() override;
    void CerrarAlmacen() override;
    int GrabarRegistro(std::vector<QVariant>&& buffer, int fila) override;
    void BorrarRegistro(int fila) override;
    void GuardarCalculados(int fila, const std::vector<QVariant>& buffer) override;
    datos::TBookmark MarcaDe(int fila) const override;
    int FilaDeMarca(datos::TBookmark marca) const override;
    void FiltroCambiado() override;

private:
    struct Fila {
        datos::TBookmark marca = 0;
        std::vector<QVariant> valores;
        QVariant dbKey;  // RDB$DB_KEY when the writes go by it
    };

    void Describir(const QStringList& clave);
    std::vector<std::unique_ptr<Fila>> Leer();
    bool Pasa(const Fila& f) const;
    void ReconstruirVista();
    // The order of two rows by IndexFieldNames: -1, 0 or 1.
    int CompararOrden(const Fila& a, const Fila& b) const;
    // A row just written (fila: where it stood in the view, -1 for a new
    // one) moved to its place in the order of IndexFieldNames; its row in
    // the view, -1 when the filter leaves it out.
    int Colocar(Fila* f, int fila, bool pasa);
    void VincularClave(fb::Query& q, const Fila& f);
    // Raises the error a failed write gives (see the top of this header).
    [[noreturn]] void Traducir(const fb::Error& e, bool grabando) const;
    fb::Query& Sentencia(std::unique_ptr<fb::Query>& q, const QString& sql);

    fb::Transaction& tr_;
    QString tabla_;
    QString orden_;
    QString condicion_;
    std::vector<int> columnas_;  // data fields read and read back, in order
    std::vector<int> escritos_;  // data fields written (not computed)
    std::vector<int> clave_;     // key fields; empty: RDB$DB_KEY
    QString lectura_, insercion_, actualizacion_, borrado_;
    std::unique_ptr<fb::Query> qInsercion_, qActualizacion_, qBorrado_;
    std::vector<std::unique_ptr<Fila>> filas_;
    std::vector<Fila*> vista_;
    datos::TBookmark siguienteMarca_ = 1;
    mutable size_t ultimaMarca_ = 0;  // the row MarcaDe last gave the mark of
    std::unique_ptr<datos::detalle::Expresion> filtro_;
};
