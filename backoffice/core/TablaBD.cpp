/*
 * Keeps the rows of one Firebird table in memory and writes each post or delete to the database at
 * once, inside the transaction received at construction; nothing here commits it. The constructor
 * reads the table's description and composes the four statements that the later calls run. filas_
 * owns the rows read, while vista_ points at those that pass the filter, and the row numbers
 * exchanged with the base class are positions in vista_. A post takes the stored values back from
 * the statement, so what the database changed shows without another reading. Grabar and Borrar are
 * the entries for forms, which show a refused write and return false.
 */
#include "backoffice/core/TablaBD.h"

#include "common/ClientDataSet.h"
#include "common/ExpresionDataSet.h"
#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using datos::ErrorDatos;
using datos::TBookmark;

namespace {

// Firebird's own row address, used as the key when the table has no primary key and the caller
// names none. By default it is valid only during the transaction that read it.
const QString kDbKey = QStringLiteral("RDB$DB_KEY");

// Table and column names go into the statements' text: only plain names.
bool EsNombreSimple(const QString& nombre) {
    // Lower case is refused because such a name would need quotes, which the statements do not
    // write. PRODUCTO_2 passes and 2PRODUCTO does not.
    static const QRegularExpression patron(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return patron.match(nombre).hasMatch();
}

// Key parameters have names apart from the columns' own, so that an UPDATE can set a key column to
// its new value and still search by the old one.
QString ParametroClave(size_t i) { return QStringLiteral("QV_CLAVE_%1").arg(i + 1); }

// sql must take the table's name as :TABLA. The names are trimmed because Firebird's system tables
// store them padded with blanks.
QStringList Nombres(fb::Database& db, fb::Transaction& tr, const QString& sql, const QString& tabla) {
    fb::Query q(db, tr, sql);
    q.ParamByName(QStringLiteral("TABLA")).SetString(tabla);
    QStringList r;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        r << q.FieldAt(0).AsString().trimmed();
    return r;
}

}  // namespace

ErrorGrabacion::ErrorGrabacion(const QString& mensaje, QString causa)
    : plataforma::Error(mensaje),
      causa_(std::move(causa)) {}

TTablaBD::TTablaBD(fb::Transaction& transaccion, const QString& tabla, const QStringList& clave)
    : tr_(transaccion),
      tabla_(tabla.trimmed().toUpper()) {
    Name = tabla_;
    // This check has to come before Describir, which writes the name into its first statement.
    if (!EsNombreSimple(tabla_))
        throw plataforma::Error(QStringLiteral("'%1' no es un nombre de tabla válido.").arg(tabla));
    Describir(clave);
}

TTablaBD::~TTablaBD() = default;

// Creates one field for each column, settles the key and composes the statements. columnas_ holds
// the field indexes in the order the columns are read, and escritos_ those that are written.
void TTablaBD::Describir(const QStringList& clave) {
    fb::Database& db = Base();
    // This query is never executed; it serves only to obtain the column descriptions.
    fb::Query descripcion(db, tr_, QStringLiteral("SELECT * FROM ") + tabla_);
    const std::vector<fb::DescripcionCampo> columnas = descripcion.Columnas();
    // The engine refuses writes to computed columns, so these are read but stay out of escritos_,
    // and their fields are read-only.
    const QStringList calculadas =
        Nombres(db, tr_,
                QStringLiteral("SELECT RF.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RF "
                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "WHERE RF.RDB$RELATION_NAME = :TABLA AND F.RDB$COMPUTED_BLR IS NOT NULL"),
                tabla_);
    for (const fb::DescripcionCampo& c : columnas) {
        const QString nombre = c.nombre.trimmed();
        if (!EsNombreSimple(nombre))
            throw plataforma::Error(
                QStringLiteral("La columna '%1' de la tabla %2 no tiene un nombre simple.").arg(nombre, tabla_));
        int tamano = 0;
        const datos::TFieldType tipo = datos::TipoDeColumna(c, tamano);
        const bool calculada = calculadas.contains(nombre);
        datos::TField& f = AddField(nombre, tipo, tamano, datos::fkData, !c.admiteNulo && !calculada);
        f.SetReadOnly(calculada);
        columnas_.push_back(f.Index());
        if (!calculada)
            escritos_.push_back(f.Index());
    }
    // The caller's key wins over the primary key. If both are missing clave_ stays empty, and that
    // is the sign used everywhere below to work with RDB$DB_KEY.
    QStringList claves = clave;
    if (claves.isEmpty())
        claves = Nombres(db, tr_,
                         QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                        "WHERE C.RDB$RELATION_NAME = :TABLA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                        "ORDER BY S.RDB$FIELD_POSITION"),
                         tabla_);
    for (const QString& k : claves) {
        const datos::TField* f = FindField(k);
        if (!f)
            throw plataforma::Error(QStringLiteral("La tabla %1 no tiene la columna clave %2.").arg(tabla_, k));
        clave_.push_back(f->Index());
    }

    // For a table T with key A, plain column B and computed column C, the update becomes: UPDATE T
    // SET A = :A, B = :B WHERE A = :QV_CLAVE_1 RETURNING A, B, C. The insert names only A and B,
    // and returns all three.
    QStringList leidas, escritas, valores, asignaciones, condiciones;
    for (int i : columnas_)
        leidas << Fields(i).FieldName();
    for (int i : escritos_) {
        const QString& n = Fields(i).FieldName();
        escritas << n;
        valores << u':' + n;
        asignaciones << n + QStringLiteral(" = :") + n;
    }
    if (clave_.empty())
        condiciones << kDbKey + QStringLiteral(" = :") + ParametroClave(0);
    for (size_t i = 0; i < clave_.size(); ++i)
        condiciones << Fields(clave_[i]).FieldName() + QStringLiteral(" = :") + ParametroClave(i);
    // Added after all the columns, so its value is found at position columnas_.size() in each row
    // read or returned.
    if (clave_.empty())
        leidas << kDbKey;
    // The returned list is the same as that of the SELECT, so both kinds of row are unpacked by
    // position in the same way.
    const QString devueltas = QStringLiteral(" RETURNING ") + leidas.join(QStringLiteral(", "));
    const QString donde = QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    insercion_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(tabla_, escritas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))) +
                 devueltas;
    actualizacion_ =
        QStringLiteral("UPDATE %1 SET %2").arg(tabla_, asignaciones.join(QStringLiteral(", "))) + donde + devueltas;
    borrado_ = QStringLiteral("DELETE FROM ") + tabla_ + donde;
    lectura_ = QStringLiteral("SELECT %1 FROM %2").arg(leidas.join(QStringLiteral(", ")), tabla_);
    // In a read-only transaction any write would fail, so the table refuses edits from the start.
    SetReadOnly(tr_.ModoTransaccion() == fb::Transaction::Modo::SoloLectura);
}

QStringList TTablaBD::Clave() const {
    QStringList r;
    for (int i : clave_)
        r << Fields(i).FieldName();
    return r;
}

// Looks up each name before storing the order. Rows already in memory keep their places: the whole
// set follows the new order at the next Leer.
void TTablaBD::SetIndexFieldNames(const QString& campos) {
    for (const QString& n : datos::SepararCampos(campos))
        FieldByName(n);
    orden_ = campos;
}

// ---- Reading --------------------------------------------------------------------------

std::vector<std::unique_ptr<TTablaBD::Fila>> TTablaBD::Leer() {
    QString sql = lectura_;
    if (!condicion_.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicion_;
    const QStringList orden = datos::SepararCampos(orden_);
    if (!orden.isEmpty()) {
        QStringList columnas;
        // The text comes from the field and not from the caller, so only names checked in
        // Describir reach the ORDER BY.
        for (const QString& n : orden)
            columnas << FieldByName(n).FieldName();
        sql += QStringLiteral(" ORDER BY ") + columnas.join(QStringLiteral(", "));
    }
    fb::Query q(Base(), tr_, sql);
    q.ExecQuery();
    std::vector<std::unique_ptr<Fila>> filas;
    for (const QVariantList& leida : q.Filas()) {
        auto f = std::make_unique<Fila>();
        // The counter goes on across readings, so a mark taken before a new reading matches none
        // of the new rows.
        f->marca = siguienteMarca_++;
        // Sized for all the fields, which may be more than the table's columns; columnas_ maps
        // each position of the result to its field's index.
        f->valores.resize(size_t(FieldCount()));
        for (size_t c = 0; c < columnas_.size(); ++c)
            f->valores[size_t(columnas_[c])] = Fields(columnas_[c]).Convertir(leida.value(qsizetype(c)));
        if (clave_.empty())
            f->dbKey = leida.value(qsizetype(columnas_.size()));
        CalcularEn(f->valores);
        filas.push_back(std::move(f));
    }
    return filas;
}

// With filtering on, a row must satisfy both the filter text, if there is one, and the filter
// event.
bool TTablaBD::Pasa(const Fila& f) const {
    if (!Filtered())
        return true;
    if (filtro_ && !filtro_->Vacia() && !filtro_->Cumple(f.valores))
        return false;
    return PasaFiltroEvento(f.valores);
}

// vista_ holds plain pointers into filas_, so it must be rebuilt each time filas_ is replaced.
// Rows are allocated one by one, so adding to filas_ does not invalidate those pointers.
void TTablaBD::ReconstruirVista() {
    vista_.clear();
    for (const auto& f : filas_)
        if (Pasa(*f))
            vista_.push_back(f.get());
}

void TTablaBD::AbrirAlmacen() {
    // Compiled before the view is built, because Pasa evaluates it for each row.
    filtro_ = std::make_unique<datos::detalle::Expresion>(datos::detalle::CompilarFiltro(*this, TextoFiltro()));
    filas_ = Leer();
    ReconstruirVista();
}

void TTablaBD::CerrarAlmacen() {
    // The pointers go before the rows they point to.
    vista_.clear();
    filas_.clear();
}

// Reads the rows again and returns to the current one by its key, since the new reading gives out
// new marks. The key values are copied first because the old rows are destroyed. If the row is
// gone, or no longer passes the filter, the mark handed on is 0.
void TTablaBD::Refrescar() {
    ExigirActivo();
    CheckBrowseMode();
    std::vector<QVariant> clave;
    QVariant dbKey;
    if (FilaActual() >= 0 && FilaActual() < int(vista_.size())) {
        const Fila& actual = *vista_[size_t(FilaActual())];
        for (int k : clave_)
            clave.push_back(actual.valores[size_t(k)]);
        dbKey = actual.dbKey;
    }
    // Leer finishes before the assignment, so a failed reading leaves the old rows and the view as
    // they were.
    filas_ = Leer();
    ReconstruirVista();
    TBookmark marca = 0;
    for (const Fila* f : vista_) {
        // With no current row this starts as false, which keeps the first row from being taken as
        // a match and the loop from reading an empty clave. A key of several columns matches only
        // when all of them are equal.
        bool igual = clave_.empty() ? (dbKey.isValid() && f->dbKey == dbKey) : !clave.empty();
        for (size_t i = 0; igual && i < clave_.size(); ++i)
            igual = f->valores[size_t(clave_[i])] == clave[i];
        if (igual) {
            marca = f->marca;
            break;
        }
    }
    DatosReemplazados(marca);
}

// ---- Storage hooks -----------------------------------------------------------------------

int TTablaBD::NumeroRegistros() const { return int(vista_.size()); }

const std::vector<QVariant>& TTablaBD::Registro(int fila) const { return vista_.at(size_t(fila))->valores; }

// Changes the row in memory only; no statement is run.
void TTablaBD::GuardarCalculados(int fila, const std::vector<QVariant>& buffer) {
    vista_.at(size_t(fila))->valores = buffer;
}

TBookmark TTablaBD::MarcaDe(int fila) const {
    // This is a position, not a mark, and it may be out of date after the view changes;
    // FilaDeMarca therefore checks both its range and its mark before using it.
    ultimaMarca_ = size_t(fila);
    return vista_.at(size_t(fila))->marca;
}

int TTablaBD::FilaDeMarca(TBookmark marca) const {
    // Moving to a row asks for its mark and then for the mark's row: the
    // row just asked for answers at once instead of a pass over the rows.
    if (ultimaMarca_ < vista_.size() && vista_[ultimaMarca_]->marca == marca)
        return int(ultimaMarca_);
    for (size_t i = 0; i < vista_.size(); ++i)
        if (vista_[i]->marca == marca)
            return int(i);
    return -1;
}

void TTablaBD::FiltroCambiado() {
    // Compiled before anything is replaced, so a text that raises an error leaves the previous
    // filter and view in force.
    auto compilado = std::make_unique<datos::detalle::Expresion>(datos::detalle::CompilarFiltro(*this, TextoFiltro()));
    if (!Active()) {
        filtro_ = std::move(compilado);
        return;
    }
    CheckBrowseMode();
    // The rows are not read again here, so the mark is still good after the view is rebuilt,
    // unlike in Refrescar.
    const TBookmark marca = MarcaActual();
    filtro_ = std::move(compilado);
    ReconstruirVista();
    DatosReemplazados(marca);
}

// ---- Writing ------------------------------------------------------------------------------

fb::Query& TTablaBD::Sentencia(std::unique_ptr<fb::Query>& q, const QString& sql) {
    if (!q)
        q = std::make_unique<fb::Query>(Base(), tr_, sql);
    return *q;
}

// f must hold the values as they are in the database, not the edited ones. When a code changes
// from 5 to 7, the search is for 5 and the SET carries 7.
void TTablaBD::VincularClave(fb::Query& q, const Fila& f) {
    if (clave_.empty()) {
        q.ParamByName(ParametroClave(0)) = f.dbKey;
        return;
    }
    for (size_t i = 0; i < clave_.size(); ++i)
        q.ParamByName(ParametroClave(i)) = f.valores[size_t(clave_[i])];
}

// Never returns normally. A lock conflict is translated for posts and deletes alike, the
// Traducciones only for posts, where the first fragment found in the engine's message wins. It
// must be called from inside a handler, because a bare throw with no exception in course ends the
// program.
void TTablaBD::Traducir(const fb::Error& e, bool grabando) const {
    if (fb::EsBloqueo(e))
        throw ErrorGrabacion(kMensajeBloqueo, e.Mensaje());
    for (const TTraduccionError& t : Traducciones)
        if (grabando && e.Mensaje().contains(t.Fragmento, Qt::CaseSensitive))
            throw ErrorGrabacion(t.Mensaje, e.Mensaje());
    throw;  // called from the handler of e: it goes on as it came
}

// Inserts when fila is negative and otherwise updates that row of the view. Returns the row's
// position in the view afterwards, or -1 when it does not pass the filter.
int TTablaBD::GrabarRegistro(std::vector<QVariant>&& buffer, int fila) {
    Fila* anterior = fila >= 0 ? vista_.at(size_t(fila)) : nullptr;
    // A copy, so that what AntesDeEscribir changes does not reach the buffer of a post that is
    // then refused.
    std::vector<QVariant> valores = buffer;
    if (AntesDeEscribir)
        AntesDeEscribir(*this, valores, anterior ? &anterior->valores : nullptr);
    fb::Query& q = anterior ? Sentencia(qActualizacion_, actualizacion_) : Sentencia(qInsercion_, insercion_);
    for (int i : escritos_)
        q.ParamByName(Fields(i).FieldName()) = valores[size_t(i)];
    if (anterior)
        VincularClave(q, *anterior);
    QVariantList devuelta;
    try {
        q.ExecQuery();
        // No row affected means that the key read earlier finds nothing now. This exception is not
        // an fb::Error, so it passes the handler below untouched.
        if (anterior && q.RowsAffected() == 0)
            throw ErrorGrabacion(kMensajeNoEncontrado);
        devuelta = q.Fila();
    } catch (const fb::Error& e) {
        Traducir(e, true);
    }
    // What the database returned replaces what was sent, which brings in trigger changes and
    // computed columns. The row in memory is touched only from here on, once the statement has
    // succeeded.
    for (size_t c = 0; c < columnas_.size(); ++c)
        valores[size_t(columnas_[c])] = Fields(columnas_[c]).Convertir(devuelta.value(qsizetype(c)));
    CalcularEn(valores);

    Fila* f = anterior;
    if (!f) {
        filas_.push_back(std::make_unique<Fila>());
        f = filas_.back().get();
        f->marca = siguienteMarca_++;
    }
    f->valores = std::move(valores);
    // An inserted row gets its address here; without it a later update or delete could not find
    // the row.
    if (clave_.empty())
        f->dbKey = devuelta.value(qsizetype(columnas_.size()));
    const bool pasa = Pasa(*f);
    if (ReordenarAlGrabar && !orden_.isEmpty())
        return Colocar(f, anterior ? fila : -1, pasa);
    if (anterior) {
        if (pasa)
            return fila;
        // The row leaves the view but stays in filas_, so a later change of filter can show it
        // again.
        vista_.erase(vista_.begin() + fila);
        return -1;
    }
    if (!pasa)
        return -1;
    vista_.push_back(f);
    return int(vista_.size()) - 1;
}

// Compares by the fields of orden_ in turn; the first difference decides, and 0 means a tie.
int TTablaBD::CompararOrden(const Fila& a, const Fila& b) const {
    for (const QString& n : datos::SepararCampos(orden_)) {
        const datos::TField& campo = FieldByName(n);
        const int c = datos::CompararValores(a.valores[size_t(campo.Index())], b.valores[size_t(campo.Index())],
                                             campo.DataType());
        if (c != 0)
            return c;
    }
    return 0;
}

// fila is the row's place in the view, or -1 if it is not there yet. filas_ is put in order first
// and vista_ after it.
int TTablaBD::Colocar(Fila* f, int fila, bool pasa) {
    // The row goes where the next reading would put it: a row still in
    // order beside its neighbours stays; another leaves and goes after the
    // last row that does not come after it.
    const auto enOrden = [this, f](const std::vector<Fila*>& filas, size_t i) {
        // The first row has no neighbour before it and the last none after it. Ties count as in
        // order, so an equal key does not move the row.
        return (i == 0 || CompararOrden(*filas[i - 1], *f) <= 0) &&
               (i + 1 >= filas.size() || CompararOrden(*f, *filas[i + 1]) <= 0);
    };
    // The binary search needs a list already in order, so f must be taken out of it first.
    const auto lugar = [this, f](const std::vector<Fila*>& filas) {
        return size_t(std::upper_bound(filas.begin(), filas.end(), f,
                                       [this](const Fila* a, const Fila* b) { return CompararOrden(*a, *b) < 0; }) -
                      filas.begin());
    };
    // The rows read, so that a filter changed later keeps the order.
    std::vector<Fila*> todas;
    todas.reserve(filas_.size());
    size_t propia = filas_.size();
    for (size_t i = 0; i < filas_.size(); ++i) {
        if (filas_[i].get() == f)
            propia = i;
        todas.push_back(filas_[i].get());
    }
    // With codes 10, 20 and 30, changing 20 to 35 breaks the order: the row is taken out, leaving
    // 10 and 30, and goes in at position 2. Changing it to 30 would leave it where it is.
    if (propia < filas_.size() && !enOrden(todas, propia)) {
        // Only the owning pointer moves; the row keeps its address, so f and the pointers in
        // vista_ remain valid.
        std::unique_ptr<Fila> movida = std::move(filas_[propia]);
        filas_.erase(filas_.begin() + qsizetype(propia));
        // Removed from todas as well, so that the place found in it is also the right one in
        // filas_.
        todas.erase(todas.begin() + qsizetype(propia));
        filas_.insert(filas_.begin() + qsizetype(lugar(todas)), std::move(movida));
    }
    if (fila >= 0) {
        if (pasa && enOrden(vista_, size_t(fila)))
            return fila;
        vista_.erase(vista_.begin() + fila);
    }
    if (!pasa)
        return -1;
    const size_t i = lugar(vista_);
    vista_.insert(vista_.begin() + qsizetype(i), f);
    return int(i);
}

// The row is removed from memory only after the database has accepted the delete, so a refused one
// leaves both lists unchanged.
void TTablaBD::BorrarRegistro(int fila) {
    Fila* f = vista_.at(size_t(fila));
    fb::Query& q = Sentencia(qBorrado_, borrado_);
    VincularClave(q, *f);
    try {
        q.ExecQuery();
        if (q.RowsAffected() == 0)
            throw ErrorGrabacion(kMensajeNoEncontrado);
    } catch (const fb::Error& e) {
        // The translations are the posts' messages: a refused delete keeps
        // the engine's reason.
        Traducir(e, false);
    }
    // The view drops its pointer first, because erasing from filas_ destroys the row.
    vista_.erase(vista_.begin() + fila);
    filas_.erase(std::find_if(filas_.begin(), filas_.end(), [f](const auto& p) { return p.get() == f; }));
}

namespace {

// Runs a post or a delete for a form: a refused write is shown once the
// operation is over.
bool Mostrando(const std::function<void()>& operacion) {
    // Abortado gives false without a message. Exceptions other than these two go on to the caller,
    // so false does not cover every failure.
    try {
        operacion();
        return true;
    } catch (const ErrorGrabacion& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    } catch (const datos::Abortado&) {
    }
    return false;
}

}  // namespace

bool TTablaBD::Grabar() {
    return Mostrando([this] { Post(); });
}

bool TTablaBD::Borrar() {
    return Mostrando([this] { Delete(); });
}
