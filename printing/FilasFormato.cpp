/*
 * Stores print layouts in the tables FORMATOS (one header row per layout) and FORMAS (one row per
 * object or grid column), and reads them back. Writing flattens the layout into Fila records and
 * inserts them in one transaction under consecutive keys; reading walks FORMAS in key order, so
 * the keys alone carry the order of the objects. FilaDeObjeto and ObjetoDeFila, like FilaDeColumna
 * and ColumnaDeFila, are mirror images: the numbered columns mean different things for each class,
 * so a change on one side needs the same change on the other. The end of the code builds and
 * parses the entries of the print variable list.
 */
#include "printing/FilasFormato.h"

#include "common/Formatos.h"

#include <QBuffer>
#include <QImage>
#include <QVariant>

#include <algorithm>
#include <array>

namespace impresion {

namespace {

// The FORMAS columns a layout uses: CADENA07 to CADENA20, VALOR14 to VALOR20
// and ESTADO09 to ESTADO20 stay NULL.
constexpr int kCadenas = 6;
constexpr int kValores = 13;
constexpr int kEstados = 8;

// Pads the number to two digits to match the table's column names: ("VALOR", 7) gives "VALOR07"
// and ("VALOR", 12) gives "VALOR12".
QString Columna(const char* prefijo, int n) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefijo)).arg(n, 2, 10, QLatin1Char('0'));
}

// Both the SELECT and the INSERT on FORMAS take their column list from here, and the arrays of
// Fila are sized by the same constants, so raising a constant widens reading, writing and storage
// together.
QStringList ColumnasUsadas() {
    QStringList c;
    for (int n = 1; n <= kCadenas; ++n)
        c << Columna("CADENA", n);
    for (int n = 1; n <= kValores; ++n)
        c << Columna("VALOR", n);
    for (int n = 1; n <= kEstados; ++n)
        c << Columna("ESTADO", n);
    return c;
}

const QString& SqlLeerFormato() {
    static const QString s = QStringLiteral("SELECT NOMBRE, MODULO, ANCHO, ALTO FROM FORMATOS WHERE CODIGO = :CODIGO");
    return s;
}

const QString& SqlLeerFormas() {
    // The key order is what LeerFormato depends on: it restores the order of the objects and
    // brings each grid's row before the rows of its columns.
    static const QString s =
        QStringLiteral("SELECT CLASE, %1, TEXTO FROM FORMAS WHERE CODIGO = :CODIGO ORDER BY INDICE_PRIMARIO")
            .arg(ColumnasUsadas().join(QStringLiteral(", ")));
    return s;
}

// The module is stored as 0 here and in the insert, whatever formato.modulo holds. CODIGO_USUARIO
// is not among the updated columns, so saving over a layout keeps the user recorded when it was
// inserted.
const QString& SqlActualizarFormato() {
    static const QString s = QStringLiteral(
        "UPDATE FORMATOS SET NOMBRE = :NOMBRE, MODULO = 0, CLASE = 0, ANCHO = :ANCHO, ALTO = :ALTO "
        "WHERE CODIGO = :CODIGO");
    return s;
}

const QString& SqlInsertarFormato() {
    static const QString s = QStringLiteral(
        "INSERT INTO FORMATOS (CODIGO, NOMBRE, MODULO, CLASE, ANCHO, ALTO, CODIGO_USUARIO) "
        "VALUES (:CODIGO, :NOMBRE, 0, 0, :ANCHO, :ALTO, :CODIGO_USUARIO)");
    return s;
}

const QString& SqlBorrarFormas() {
    static const QString s = QStringLiteral("DELETE FROM FORMAS WHERE CODIGO = :CODIGO");
    return s;
}

const QString& SqlBorrarFormato() {
    static const QString s = QStringLiteral("DELETE FROM FORMATOS WHERE CODIGO = :CODIGO");
    return s;
}

const QString& SqlInsertarForma() {
    static const QString s = [] {
        // Each parameter is named after its column (CADENA01 is bound as :CADENA01), which lets
        // GrabarFormato bind by the names Columna makes. The lambda runs once, when the static is
        // first initialised.
        const QStringList columnas =
            QStringList{QStringLiteral("INDICE_PRIMARIO"), QStringLiteral("CODIGO"), QStringLiteral("CLASE")} +
            ColumnasUsadas() + QStringList{QStringLiteral("CODIGO_USUARIO"), QStringLiteral("TEXTO")};
        QStringList parametros;
        for (const QString& c : columnas)
            parametros << u':' + c;
        return QStringLiteral("INSERT INTO FORMAS (%1) VALUES (%2)")
            .arg(columnas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")));
    }();
    return s;
}

// ---- One FORMAS row: what a kind stores, NULL elsewhere ----------------------

struct Fila {
    int clase = 0;
    // The arrays have one element more than there are columns, so that the index is the column's
    // number; element 0 is not used. An element nobody sets stays an invalid QVariant, the NULL of
    // its column.
    std::array<QVariant, kCadenas + 1> cadenas;  // [1..6]
    std::array<QVariant, kValores + 1> valores;  // [1..13]
    std::array<QVariant, kEstados + 1> estados;  // [1..8]
    QVariant texto;

    // Longer texts are cut to kLargoCadena. A grid's name passes through here both in its own row
    // and in its columns' rows, so both are cut alike and still match when read.
    void Cadena(int n, const QString& v) { cadenas[n] = v.left(kLargoCadena); }
    void Valor(int n, qint64 v) { valores[n] = v; }
    void Estado(int n, bool v) { estados[n] = Bandera(v); }
    // A font takes one CADENA column and three VALOR columns in a row: size, colour, style code.
    // With tamano 5 it fills VALOR05 to VALOR07, with tamano 8 VALOR08 to VALOR10.
    void Fuente(int cadena, int tamano, const impresion::Fuente& f) {
        Cadena(cadena, f.nombre);
        Valor(tamano, f.tamano);
        Valor(tamano + 1, f.color);
        Valor(tamano + 2, CodigoEstilo(f.estilo));
    }
};

// The name, the position and ESTADO01 are common to every class; the rest depends on it. VALOR05
// and VALOR06, for example, are the font's size and colour in a text but the row and title heights
// in a grid.
Fila FilaDeObjeto(const ObjetoFormato& o) {
    Fila f;
    f.clase = int(o.clase);
    f.Cadena(1, o.nombre);
    f.Valor(1, o.arriba);
    f.Valor(2, o.izquierda);
    f.Valor(3, o.ancho);
    f.Valor(4, o.alto);
    f.Estado(1, o.congelado);
    switch (o.clase) {
    case ClaseObjeto::Campo:
        f.Valor(11, o.variable);
        f.Estado(8, o.soloHojaFinal);
        // A field is stored as a text plus its variable and its final sheet flag, so it goes on
        // into the text's columns.
        [[fallthrough]];
    case ClaseObjeto::Texto:
        f.texto = o.texto;
        f.Fuente(2, 5, o.fuente);
        f.Cadena(4, PalabraAlineacion(o.alineacion));
        f.Valor(12, o.color);
        f.Estado(7, o.bordes);
        break;
    case ClaseObjeto::Detalle:
        f.Cadena(6, o.formaImpresion);
        f.Valor(5, o.altoRenglon);
        f.Valor(6, o.altoTitulo);
        f.Valor(12, o.color);
        f.Estado(2, o.titulos);
        f.Estado(3, o.lineasHorizontales);
        f.Estado(4, o.lineasVerticales);
        f.Estado(5, o.lineasHorizontalesTitulo);
        f.Estado(6, o.lineasVerticalesTitulo);
        f.Estado(7, o.bordes);
        break;
    case ClaseObjeto::Imagen:
        // Without image bytes TEXTO stays NULL.
        if (!o.imagen.isEmpty())
            f.texto = o.imagen;
        f.Estado(7, o.bordes);
        break;
    case ClaseObjeto::Marco: break;
    }
    return f;
}

// Here VALOR02 is the column's position in the grid, not a left edge, and CADENA01 is the name of
// the grid it belongs to, the only link between the two rows.
Fila FilaDeColumna(const QString& detalle, int indice, const ColumnaDetalle& c) {
    Fila f;
    // The class also carries the index: the third column (indice 2) is stored as kClaseColumna +
    // 2. Reading uses the class just to tell a column from an object and takes the index from
    // VALOR02.
    f.clase = kClaseColumna + indice;
    f.Cadena(1, detalle);
    f.Valor(2, indice);
    f.texto = c.titulo;
    f.Valor(3, c.ancho);
    f.Fuente(2, 5, c.fuente);
    f.Cadena(4, PalabraAlineacion(c.alineacion));
    f.Valor(12, c.color);
    f.Fuente(3, 8, c.fuenteTitulo);
    f.Cadena(5, PalabraAlineacion(c.alineacionTitulo));
    f.Valor(13, c.colorTitulo);
    f.Valor(11, c.variable);
    return f;
}

// The rows of the layout in writing order: bottom object first, each grid
// followed by its columns.
std::vector<Fila> FilasDe(const Formato& formato) {
    std::vector<Fila> filas;
    for (const ObjetoFormato& o : formato.objetos) {
        filas.push_back(FilaDeObjeto(o));
        // A grid of three columns gives four rows. The total decides how many keys GrabarFormato
        // reserves.
        if (o.clase == ClaseObjeto::Detalle)
            for (size_t i = 0; i < o.columnas.size(); ++i)
                filas.push_back(FilaDeColumna(o.nombre, int(i), o.columnas[i]));
    }
    return filas;
}

// ---- Reading one row ------------------------------------------------------------

class Lector {
public:
    explicit Lector(const fb::Query& q) : q_(q) {}
    QString Cadena(int n) const { return q_.FieldByName(Columna("CADENA", n)).AsString(); }
    int Valor(int n) const { return q_.FieldByName(Columna("VALOR", n)).AsInteger(); }
    bool Estado(int n) const { return EsSi(q_.FieldByName(Columna("ESTADO", n)).AsString()); }
    QByteArray Bytes() const { return q_.FieldByName(QStringLiteral("TEXTO")).AsBytes(); }
    // Texts are held as Latin-1 bytes; images use Bytes() directly, since their content must not
    // be decoded.
    QString Texto() const { return QString::fromLatin1(Bytes()); }
    impresion::Fuente Fuente(int cadena, int tamano) const {
        return {Cadena(cadena), Valor(tamano), Valor(tamano + 1), LeerEstilo(Valor(tamano + 2))};
    }

private:
    // A reference, not a copy: the reader shows whatever row the query stands on, so one Lector
    // serves a whole loop, and the query must outlive it.
    const fb::Query& q_;
};

// The number comes from the database and may match no enumerator; such a value falls through the
// switch to false. LeerFormato asks this before it calls ObjetoDeFila, which does not check.
bool ClaseConocida(int clase) {
    switch (ClaseObjeto(clase)) {
    case ClaseObjeto::Texto:
    case ClaseObjeto::Campo:
    case ClaseObjeto::Detalle:
    case ClaseObjeto::Imagen:
    case ClaseObjeto::Marco: return true;
    }
    return false;
}

ObjetoFormato ObjetoDeFila(const Lector& l, int clase) {
    ObjetoFormato o;
    o.clase = ClaseObjeto(clase);
    o.nombre = l.Cadena(1);
    o.arriba = l.Valor(1);
    o.izquierda = l.Valor(2);
    o.ancho = l.Valor(3);
    o.alto = l.Valor(4);
    o.congelado = l.Estado(1);
    switch (o.clase) {
    case ClaseObjeto::Campo:
        o.variable = l.Valor(11);
        o.soloHojaFinal = l.Estado(8);
        [[fallthrough]];
    case ClaseObjeto::Texto:
        o.texto = l.Texto();
        o.fuente = l.Fuente(2, 5);
        o.alineacion = LeerAlineacion(l.Cadena(4));
        o.color = l.Valor(12);
        o.bordes = l.Estado(7);
        break;
    case ClaseObjeto::Detalle: {
        // An empty printing form is read as kEstatica, so the object does not keep an empty one.
        const QString forma = l.Cadena(6);
        o.formaImpresion = forma.isEmpty() ? kEstatica : forma;
        o.altoRenglon = l.Valor(5);
        o.altoTitulo = l.Valor(6);
        o.color = l.Valor(12);
        o.titulos = l.Estado(2);
        o.lineasHorizontales = l.Estado(3);
        o.lineasVerticales = l.Estado(4);
        o.lineasHorizontalesTitulo = l.Estado(5);
        o.lineasVerticalesTitulo = l.Estado(6);
        o.bordes = l.Estado(7);
        break;
    }
    case ClaseObjeto::Imagen:
        o.imagen = l.Bytes();
        o.bordes = l.Estado(7);
        break;
    case ClaseObjeto::Marco: break;
    }
    return o;
}

// The first column of a grid before any column row sets it.
ColumnaDetalle ColumnaNueva() {
    ColumnaDetalle c;
    c.titulo = QStringLiteral("Columna1");
    return c;
}

// The index in VALOR02 is not kept in the column; LeerFormato reads it to choose the place in the
// grid.
ColumnaDetalle ColumnaDeFila(const Lector& l) {
    ColumnaDetalle c;
    c.titulo = l.Texto();
    c.ancho = l.Valor(3);
    c.fuente = l.Fuente(2, 5);
    c.alineacion = LeerAlineacion(l.Cadena(4));
    c.color = l.Valor(12);
    c.fuenteTitulo = l.Fuente(3, 8);
    c.alineacionTitulo = LeerAlineacion(l.Cadena(5));
    c.colorTitulo = l.Valor(13);
    c.variable = l.Valor(11);
    return c;
}

// ---- Keys -------------------------------------------------------------------------

// The first of cantidad consecutive new FORMAS keys. The generator may lag
// behind the keys of rows the database scripts inserted with keys of their
// own; then it is moved up to the highest key and the keys taken again.
qint64 ReservarClaves(fb::Database& db, fb::Transaction& tr, int cantidad) {
    const QString generador = QStringLiteral("GEN_FORMAS");
    fb::Query ocupada(db, tr,
                      QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE EXISTS "
                                     "(SELECT 1 FROM FORMAS WHERE INDICE_PRIMARIO >= :PRIMERA)"));
    for (;;) {
        const qint64 ultima = db.GenId(tr, generador, cantidad);
        // GenId gives the last key of the block. With the generator at 100 and cantidad 5 it gives
        // 105, and the block is 101 to 105.
        const qint64 primera = ultima - cantidad + 1;
        ocupada.ParamByName(QStringLiteral("PRIMERA")).SetInteger(primera);
        ocupada.ExecQuery();
        // RDB$DATABASE has exactly one row, so the count is 0 or 1. A key at or above primera
        // makes it 1, even one beyond the block, because later blocks would run into it.
        const bool libre = ocupada.FieldAt(0).AsInteger() == 0;
        ocupada.Close();
        if (libre)
            return primera;
        fb::Query maxima(db, tr, QStringLiteral("SELECT MAX(INDICE_PRIMARIO) FROM FORMAS"));
        maxima.ExecQuery();
        // If the highest key is 250, the next turn takes 251 to 255 for a cantidad of 5 and finds
        // them free, unless new rows came in meanwhile; then the loop repeats. Firebird generators
        // stand outside transactions, so numbers skipped here are not given back by a rollback.
        db.AdelantarGenerador(tr, generador, maxima.FieldAt(0).AsInt64());
    }
}

}  // namespace

// ---- Encodings ----------------------------------------------------------------------

QString RaizNombre(ClaseObjeto clase) {
    switch (clase) {
    case ClaseObjeto::Texto: return QStringLiteral("Texto");
    case ClaseObjeto::Campo: return QStringLiteral("Campo");
    case ClaseObjeto::Detalle: return QStringLiteral("Detalle");
    case ClaseObjeto::Imagen: return QStringLiteral("Imagen");
    case ClaseObjeto::Marco: return QStringLiteral("Marco");
    }
    return {};
}

// The comparison is exact: a lower case "s" or an empty text counts as no.
bool EsSi(const QString& estado) { return estado == u"S"; }

QString Bandera(bool si) { return si ? QStringLiteral("S") : QStringLiteral("N"); }

// An empty or unknown word is read as left alignment, so this never fails.
Alineacion LeerAlineacion(const QString& palabra) {
    if (palabra.compare(u"Derecha", Qt::CaseInsensitive) == 0)
        return Alineacion::Derecha;
    if (palabra.compare(u"Centro", Qt::CaseInsensitive) == 0)
        return Alineacion::Centro;
    return Alineacion::Izquierda;
}

// These words are what LeerAlineacion recognises; a new alignment needs its word in both.
QString PalabraAlineacion(Alineacion alineacion) {
    switch (alineacion) {
    case Alineacion::Derecha: return QStringLiteral("Derecha");
    case Alineacion::Centro: return QStringLiteral("Centro");
    case Alineacion::Izquierda: break;
    }
    return QStringLiteral("Izquierda");
}

// Takes the code apart from the highest value down: 13 sets tachada (5 left), then negrita (1
// left), skips subrayada and sets cursiva. A code of 0 or less sets nothing, and one above 15 is
// not rejected: 16 sets all four.
EstiloFuente LeerEstilo(int codigo) {
    EstiloFuente e;
    if (codigo >= 8) {
        e.tachada = true;
        codigo -= 8;
    }
    if (codigo >= 4) {
        e.negrita = true;
        codigo -= 4;
    }
    if (codigo >= 2) {
        e.subrayada = true;
        codigo -= 2;
    }
    e.cursiva = codigo >= 1;
    return e;
}

// The inverse of LeerEstilo for codes 0 to 15: cursiva with negrita gives 1 + 4 = 5.
int CodigoEstilo(const EstiloFuente& e) {
    return (e.cursiva ? 1 : 0) + (e.subrayada ? 2 : 0) + (e.negrita ? 4 : 0) + (e.tachada ? 8 : 0);
}

// Bytes that are not a readable BMP, or no bytes, give a null image.
QImage LeerImagenBmp(const QByteArray& bmp) { return QImage::fromData(bmp, "BMP"); }

// The buffer writes straight into bytes. A null image cannot be saved, so the result is then
// empty.
QByteArray ImagenABmp(const QImage& imagen) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "BMP");
    return bytes;
}

// ---- Reading --------------------------------------------------------------------------

bool LeerFormato(fb::Database& db, fb::Transaction& tr, int codigo, Formato& formato) {
    fb::Query cabecera(db, tr, SqlLeerFormato());
    cabecera.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    cabecera.ExecQuery();
    // No header means no such layout: the caller gets false and formato is left as it was.
    if (cabecera.Eof())
        return false;
    Formato f;
    f.codigo = codigo;
    f.nombre = cabecera.FieldByName(QStringLiteral("NOMBRE")).AsString();
    f.modulo = cabecera.FieldByName(QStringLiteral("MODULO")).AsInteger();
    f.ancho = cabecera.FieldByName(QStringLiteral("ANCHO")).AsInteger();
    f.alto = cabecera.FieldByName(QStringLiteral("ALTO")).AsInteger();
    cabecera.Close();

    fb::Query q(db, tr, SqlLeerFormas());
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    const Lector l(q);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int clase = q.FieldByName(QStringLiteral("CLASE")).AsInteger();
        // Classes below kClaseColumna are objects; from there on they are grid columns.
        if (clase < kClaseColumna) {
            if (!ClaseConocida(clase))
                throw ErrorImpresion(
                    QStringLiteral("El formato %1 tiene un objeto de clase desconocida (%2).").arg(codigo).arg(clase));
            f.objetos.push_back(ObjetoDeFila(l, clase));
            continue;
        }
        const QString detalle = l.Cadena(1);
        // Searches the objects read so far and takes the first with that name, so a grid's row
        // must come before its columns' rows.
        const auto o = std::find_if(f.objetos.begin(), f.objetos.end(),
                                    [&](const ObjetoFormato& x) { return x.nombre == detalle; });
        // A column whose grid is not found is passed over, while one that names an object of
        // another class stops the reading with an error.
        if (o == f.objetos.end())
            continue;
        if (o->clase != ClaseObjeto::Detalle)
            throw ErrorImpresion(
                QStringLiteral("El formato %1 tiene columnas en %2, que no es un detalle.").arg(codigo).arg(detalle));
        // As the loader builds a grid: it starts with one column, which index
        // 0 sets; any other index inserts a column there.
        const int indice = l.Valor(2);
        // Rows with indices 0, 1, 2 rebuild the grid in that order. If the first row has index 2,
        // a default column is put in first and the row's column goes after it. A second row with
        // index 0 replaces the front column.
        auto& columnas = o->columnas;
        if (columnas.empty())
            columnas.push_back(indice == 0 ? ColumnaDeFila(l) : ColumnaNueva());
        else if (indice == 0)
            columnas.front() = ColumnaDeFila(l);
        // The clamp keeps the insertion point inside the vector: a negative index goes to the
        // front, one past the end is appended. A repeated index goes before the column already
        // there.
        if (indice != 0)
            columnas.insert(columnas.begin() + std::clamp<qsizetype>(indice, 0, qsizetype(columnas.size())),
                            ColumnaDeFila(l));
    }
    // The result is handed over only here, so an exception on the way leaves the caller's formato
    // unchanged.
    formato = std::move(f);
    return true;
}

std::vector<const ObjetoFormato*> DetallesPorArriba(const Formato& formato) {
    // The pointers lead into formato.objetos: they hold only while the layout lives and its list
    // of objects is not changed.
    std::vector<const ObjetoFormato*> detalles;
    for (const ObjetoFormato& o : formato.objetos)
        if (o.clase == ClaseObjeto::Detalle)
            detalles.push_back(&o);
    // Stable, so grids with the same top keep their order in the layout and their numbers do not
    // vary between calls.
    std::stable_sort(detalles.begin(), detalles.end(),
                     [](const ObjetoFormato* a, const ObjetoFormato* b) { return a->arriba < b->arriba; });
    return detalles;
}

// Numbers count from 1 from the top of the page: of two grids at tops 300 and 100, the one at 100
// is number 1. A name that matches no grid also gives 1, and among equal names the last one in
// that order counts. Outer spaces are ignored on both sides.
int NumeroDetalle(const Formato& formato, const QString& nombre) {
    const std::vector<const ObjetoFormato*> detalles = DetallesPorArriba(formato);
    int numero = 1;
    const QString buscado = nombre.trimmed();
    for (size_t i = 0; i < detalles.size(); ++i)
        if (detalles[i]->nombre.trimmed() == buscado)
            numero = int(i) + 1;
    return numero;
}

// ---- Writing --------------------------------------------------------------------------

void GrabarFormato(fb::Database& db, const Formato& formato, int usuario) {
    // Header, deletion and new rows share this transaction, and the commit is the last step; an
    // exception before it skips the commit.
    fb::Transaction tr(db);
    {
        fb::Query q(db, tr, SqlActualizarFormato());
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(formato.codigo);
        q.ParamByName(QStringLiteral("NOMBRE")).SetString(formato.nombre.left(kLargoNombreFormato));
        q.ParamByName(QStringLiteral("ANCHO")).SetInteger(formato.ancho);
        q.ParamByName(QStringLiteral("ALTO")).SetInteger(formato.alto);
        q.ExecQuery();
        // No row updated means the layout is new. SetSQL puts another statement in the query, so
        // every parameter is set again.
        if (q.RowsAffected() == 0) {
            q.SetSQL(SqlInsertarFormato());
            q.ParamByName(QStringLiteral("CODIGO")).SetInteger(formato.codigo);
            q.ParamByName(QStringLiteral("NOMBRE")).SetString(formato.nombre.left(kLargoNombreFormato));
            q.ParamByName(QStringLiteral("ANCHO")).SetInteger(formato.ancho);
            q.ParamByName(QStringLiteral("ALTO")).SetInteger(formato.alto);
            q.ParamByName(QStringLiteral("CODIGO_USUARIO")).SetInteger(usuario);
            q.ExecQuery();
        }
    }
    {
        // The old rows are replaced as a whole, not compared. They are deleted before keys are
        // reserved, so they no longer count when ReservarClaves looks for keys in use.
        fb::Query q(db, tr, SqlBorrarFormas());
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(formato.codigo);
        q.ExecQuery();
    }
    const std::vector<Fila> filas = FilasDe(formato);
    // A layout without objects leaves no FORMAS rows and takes no keys.
    if (!filas.empty()) {
        qint64 clave = ReservarClaves(db, tr, int(filas.size()));
        fb::Query q(db, tr, SqlInsertarForma());
        for (const Fila& f : filas) {
            // Keys rise in the order of filas, which is the order LeerFormato will read them in.
            q.ParamByName(QStringLiteral("INDICE_PRIMARIO")).SetInteger(clave++);
            q.ParamByName(QStringLiteral("CODIGO")).SetInteger(formato.codigo);
            q.ParamByName(QStringLiteral("CLASE")).SetInteger(f.clase);
            // Each parameter is assigned for each row, empty ones too: the query is reused, and a
            // column skipped here could keep the value of the row before.
            for (int n = 1; n <= kCadenas; ++n)
                q.ParamByName(Columna("CADENA", n)) = f.cadenas[n];
            for (int n = 1; n <= kValores; ++n)
                q.ParamByName(Columna("VALOR", n)) = f.valores[n];
            for (int n = 1; n <= kEstados; ++n)
                q.ParamByName(Columna("ESTADO", n)) = f.estados[n];
            q.ParamByName(QStringLiteral("CODIGO_USUARIO")).SetInteger(usuario);
            q.ParamByName(QStringLiteral("TEXTO")) = f.texto;
            q.ExecQuery();
        }
    }
    tr.Commit();
}

void EliminarFormato(fb::Database& db, int codigo) {
    fb::Transaction tr(db);
    // The object rows go first, then the header, both under one commit. A code that does not exist
    // simply deletes nothing.
    for (const QString& sql : {SqlBorrarFormas(), SqlBorrarFormato()}) {
        fb::Query q(db, tr, sql);
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q.ExecQuery();
    }
    tr.Commit();
}

QStringList SentenciasFormato() {
    // Just the statements that write; the two SELECTs that read a layout are not in the list.
    return {SqlActualizarFormato(), SqlInsertarFormato(), SqlBorrarFormas(), SqlInsertarForma(), SqlBorrarFormato()};
}

// ---- Print variables --------------------------------------------------------------------

QString TextoEntradaVariable(int codigo, const QString& nombre) {
    // Code 7 with the name "Total" gives "007  Total". NumeroEntradaVariable depends on the number
    // coming first and on a space after it.
    return FormatFloat(QStringLiteral("000"), codigo) + QStringLiteral("  ") + nombre;
}

int NumeroEntradaVariable(const QString& texto) {
    bool ok = false;
    // Takes what stands before the first space: "007  Total" gives 7, since toInt reads base 10
    // despite the leading zeros. A text that does not begin with a number, or begins with a space,
    // gives 0.
    const int n = texto.section(u' ', 0, 0).toInt(&ok);
    return ok ? n : 0;
}

std::vector<EntradaVariable> ListaVariables(fb::Database& db, fb::Transaction& tr) {
    // Each row becomes an entry, so a CODIGO that appears under several CLASIFICACION values is
    // listed once for each.
    fb::Query q(db, tr, QStringLiteral("SELECT CODIGO, NOMBRE FROM VARIABLES ORDER BY CODIGO, CLASIFICACION"));
    std::vector<EntradaVariable> lista;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int codigo = q.FieldAt(0).AsInteger();
        lista.push_back({codigo, TextoEntradaVariable(codigo, q.FieldAt(1).AsString())});
    }
    return lista;
}

}  // namespace impresion
