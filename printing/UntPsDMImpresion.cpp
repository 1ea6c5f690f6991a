/*
 * Binds three table descriptions to one database and transaction and offers the layout operations
 * that work through them. EnlazarTablas must come first: the operations that touch the database
 * take their connection from TblFormas, which throws ErrorImpresion while unbound. A new layout
 * gets its code from a generator, and that code is checked against the stored layouts before it is
 * used. The module is reached through a global pointer that its destructor clears.
 */
#include "printing/UntPsDMImpresion.h"

#include "common/FncQuorvi.h"
#include "printing/FilasFormato.h"

using impresion::ErrorImpresion;

namespace {

// Pads the number to two digits with zeros, so "CADENA" with 20 gives CADENA01 to CADENA20.
QStringList Numerados(const char* prefijo, int cantidad) {
    QStringList campos;
    for (int n = 1; n <= cantidad; ++n)
        campos << QStringLiteral("%1%2").arg(QLatin1String(prefijo)).arg(n, 2, 10, QLatin1Char('0'));
    return campos;
}

// Gives 66 names: three leading fields, three numbered groups of 20 and three closing fields.
QStringList CamposFormas() {
    return QStringList{QStringLiteral("INDICE_PRIMARIO"), QStringLiteral("CODIGO"), QStringLiteral("CLASE")} +
           Numerados("CADENA", 20) + Numerados("VALOR", 20) + Numerados("ESTADO", 20) +
           QStringList{QStringLiteral("FECHA_SISTEMA"), QStringLiteral("CODIGO_USUARIO"), QStringLiteral("TEXTO")};
}

// The same generator that GenerarCodigo reaches by joining "GEN_" and "FORMATOS"; both must name
// one sequence, or moving it forward would not affect the next code.
const QString kGeneradorFormatos = QStringLiteral("GEN_FORMATOS");

}  // namespace

TDMImpresion* DMImpresion = nullptr;

// Throws instead of handing out a null reference when no module is set.
TDMImpresion& ModuloImpresion() {
    if (!DMImpresion)
        throw ErrorImpresion(QStringLiteral("No hay módulo de impresión."));
    return *DMImpresion;
}

// ---- TTablaImpresion --------------------------------------------------------

TTablaImpresion::TTablaImpresion(QString tabla, QString campoIndice, QStringList campos)
    : tabla_(std::move(tabla)),
      indice_(std::move(campoIndice)),
      campos_(std::move(campos)) {}

// The check runs before any member changes, so a refused transaction leaves the earlier binding
// intact. A successful one marks the table as not active, and Open must be called again. Only
// addresses are kept: the caller's database and transaction must outlive the binding.
void TTablaImpresion::Enlazar(fb::Database& db, fb::Transaction& tr) {
    if (!tr.Abarca(db))
        throw ErrorImpresion(QStringLiteral("La transacción de la tabla %1 no es de su base de datos.").arg(tabla_));
    activa_ = false;
    db_ = &db;
    tr_ = &tr;
}

void TTablaImpresion::Desenlazar() {
    activa_ = false;
    db_ = nullptr;
    tr_ = nullptr;
}

fb::Database& TTablaImpresion::Database() const {
    if (!db_)
        throw ErrorImpresion(QStringLiteral("La tabla %1 no tiene base de datos.").arg(tabla_));
    return *db_;
}

// Can report a missing database because both pointers are set and cleared together.
fb::Transaction& TTablaImpresion::Transaction() const {
    if (!tr_)
        throw ErrorImpresion(QStringLiteral("La tabla %1 no tiene base de datos.").arg(tabla_));
    return *tr_;
}

// The flag is set last, so an unbound table, or an exception from Handle, leaves it as it was.
void TTablaImpresion::Open() {
    Transaction().Handle();
    activa_ = true;
}

// ---- TDMImpresion -----------------------------------------------------------

TDMImpresion::TDMImpresion(QObject* propietario)
    : QObject(propietario),
      TblFormas(QStringLiteral("FORMAS"), QStringLiteral("INDICE_PRIMARIO"), CamposFormas()),
      TblVariable(QStringLiteral("VARIABLES"), QStringLiteral("CODIGO"),
                  {QStringLiteral("CLASIFICACION"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"),
                   QStringLiteral("TIPO"), QStringLiteral("FORMATO"), QStringLiteral("FORMATOTEXTO"),
                   QStringLiteral("REDONDEO"), QStringLiteral("DECIMALES"), QStringLiteral("MODULOS"),
                   QStringLiteral("CONTENIDO"), QStringLiteral("ENCADENAMIENTO"), QStringLiteral("FECHA_SISTEMA"),
                   QStringLiteral("CODIGO_USUARIO"), QStringLiteral("TAM")}),
      TblFormatos(QStringLiteral("FORMATOS"), QStringLiteral("CODIGO"),
                  {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("MODULO"),
                   QStringLiteral("CLASE"), QStringLiteral("ANCHO"), QStringLiteral("ALTO"),
                   QStringLiteral("FECHA_SISTEMA"), QStringLiteral("CODIGO_USUARIO")}),
      IBQyFormas{QStringLiteral("SELECT VALOR11 FROM FORMAS WHERE CODIGO = :Codigo order by valor11 desc")},
      IBSqlVariable{QStringLiteral("SELECT TAM,CODIGO FROM VARIABLES WHERE CODIGO = :Codigo")},
      IBSqlAlmacen{QStringLiteral(
          "SELECT A.DESCRIPCION, A.IDENTIFICACION, A.VERIFICACION, A.DIRECCION, C.NOMBRE AS CIUDAD, A.TELEFONOS "
          "FROM ALMACEN A LEFT JOIN CIUDAD C ON (C.CODIGO = A.CIUDAD) WHERE A.CODIGO = :Almacen")},
      IBSqlDocumento{
          QStringLiteral("SELECT T.TIPO, MAX(T.CONCEPTO) AS CONCEPTO, T.CLASE, D.NOMBRE, SUM(T.VALOR_TOTAL) AS TOTAL, "
                         "SUM(T.COSTO_UNITARIO * T.CANTIDAD) AS COSTO, SUM(T.CANTIDAD) AS TOTAL_ITEMS "
                         "FROM TRANSACCIONES_INVENTARIO T LEFT JOIN DOCUMENTO D ON (D.TIPO = T.TIPO) "
                         "WHERE T.DOCUMENTO = :documento AND T.ALMACEN = :almacen AND T.FECHA = :fecha "
                         "GROUP BY T.TIPO, T.CLASE, D.NOMBRE")} {}

// Clears the global only if it points to this module, so destroying another instance does not
// disconnect the current one.
TDMImpresion::~TDMImpresion() {
    if (DMImpresion == this)
        DMImpresion = nullptr;
}

// All three tables receive the same pair, and a transaction that does not cover the database is
// refused at the first, before any of them changes.
void TDMImpresion::EnlazarTablas(fb::Database& db, fb::Transaction& tr) {
    TblFormas.Enlazar(db, tr);
    TblVariable.Enlazar(db, tr);
    TblFormatos.Enlazar(db, tr);
}

void TDMImpresion::CerrarTablas() {
    TblFormas.Desenlazar();
    TblVariable.Desenlazar();
    TblFormatos.Desenlazar();
}

// The caller owns the query, which is returned without being executed; its parameters still have
// to be set.
std::unique_ptr<fb::Query> TDMImpresion::Preparar(const TSentenciaImpresion& sentencia) const {
    return std::make_unique<fb::Query>(TblFormas.Database(), TblFormas.Transaction(), sentencia.SQL);
}

// A month outside 1 to 12 counts as 1. The first letter is kept and the rest lowered, so a name
// given as "ENERO" becomes "Enero".
QString TDMImpresion::NombreMes(int mes) {
    // The month names of the period calendar, with a capital initial.
    const QString nombre = NombrePeriodo(qint16(mes >= 1 && mes <= 12 ? mes : 1), 0);
    return nombre.left(1) + nombre.mid(1).toLower();
}

// The impresion:: prefix is needed, since the bare name would find this member function instead.
bool TDMImpresion::LeerFormato(int codigo, impresion::Formato& formato) const {
    return impresion::LeerFormato(TblFormas.Database(), TblFormas.Transaction(), codigo, formato);
}

// Code 0 marks a new layout. The generated code is written into the caller's object before saving,
// so the caller can read it afterwards. Unlike reading, saving is given only the database, not the
// tables' transaction.
void TDMImpresion::GrabarFormato(impresion::Formato& formato) {
    fb::Database& db = TblFormas.Database();
    if (formato.codigo == 0)
        formato.codigo = GenerarCodigo(QStringLiteral("FORMATOS"));
    impresion::GrabarFormato(db, formato, usuario_);
}

void TDMImpresion::EliminarFormato(int codigo) { impresion::EliminarFormato(TblFormas.Database(), codigo); }

// Table and column names cannot be SQL parameters and go into the text itself, so both must pass
// EsIdentificador first. A highest value of 41 gives 42; the number is computed, not reserved.
int TDMImpresion::SiguienteCodigoTabla(const QString& tabla, const QString& columna) const {
    if (!fb::EsIdentificador(tabla) || !fb::EsIdentificador(columna))
        throw ErrorImpresion(QStringLiteral("Nombre de tabla o columna no válido: %1.%2").arg(tabla, columna));
    fb::Query q(TblFormas.Database(), TblFormas.Transaction(),
                QStringLiteral("SELECT MAX(%1) FROM %2").arg(columna, tabla));
    q.ExecQuery();
    return q.FieldAt(0).AsInteger() + 1;
}

// Returns the code unchanged if no layout has it; otherwise it tries new ones until one is free.
// If 7 is taken and the highest code is 12, the candidate is 13: when AdelantarGenerador returns
// 13 that is used, and with any other result GenId supplies the next value.
int TDMImpresion::ValidarCodigoFormato(int codigo) {
    fb::Database& db = TblFormas.Database();
    fb::Transaction& tr = TblFormas.Transaction();
    fb::Query existe(db, tr, QStringLiteral("select count(*) from formatos where codigo=:cod"));
    for (;;) {
        existe.ParamByName(QStringLiteral("cod")).SetInteger(codigo);
        existe.ExecQuery();
        const bool libre = existe.FieldAt(0).AsInteger() == 0;
        // The count is read before closing, and the query is closed so that the next pass can run
        // it again with another code.
        existe.Close();
        if (libre)
            return codigo;
        fb::Query maximo(db, tr, QStringLiteral("select max(f.codigo)+1 from formatos f"));
        maximo.ExecQuery();
        const qint64 siguiente = maximo.FieldAt(0).AsInt64();
        // A generator already past it (another save moved it) gives its next
        // value instead; either is checked again.
        const qint64 valor = db.AdelantarGenerador(tr, kGeneradorFormatos, siguiente);
        codigo = int(valor == siguiente ? valor : db.GenId(tr, kGeneradorFormatos, 1));
    }
}

// The suffix selects only the generator; the code obtained is checked against the formatos table
// whatever the suffix.
int TDMImpresion::GenerarCodigo(const QString& sufijo) {
    fb::Database& db = TblFormas.Database();
    const int codigo = int(db.GenId(TblFormas.Transaction(), QStringLiteral("GEN_") + sufijo, 1));
    return ValidarCodigoFormato(codigo);
}
