/*
 * Makes the product list a login needs, keeps it in memory and writes it to an image file.
 * Preparar starts from the kept list or an image file, reads the changed codes again and prices
 * the kits, or reads the whole catalogue when no kept list fits. Its result stays in the members,
 * where Tomar picks it up once and GuardarParaPlantilla derives the template's image from it, so
 * both depend on Preparar having run before. Files are written by one thread at a time, and
 * Esperar joins it before a file is read, removed or written again.
 */
#include "till/lists/ArticulosGuardados.h"

#include "common/Formatos.h"
#include "platform/FirebirdComprobaciones.h"
#include "till/capture/CalculoLinea.h"
#include "till/lists/ListasBusqueda.h"

#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>

using namespace datos;

namespace {

using columnas::kBarras;
using columnas::kCodigo;
using columnas::kNombre;
using columnas::kSubcodigo;
const QString kProducto = QStringLiteral("PRODUCTO");
const QString kUnidad = QStringLiteral("UNIDAD");
// The codes one statement reads at most (an IN list).
constexpr int kCodigosPorLectura = 1000;
// Eight bytes without a closing zero, so it is written and compared by sizeof and never as a C
// string.
constexpr char kMarcaArchivo[8] = {'Q', 'V', 'L', 'I', 'S', 'T', 'A', '1'};

// Precio and Peso of the kits of d from their components, worked out in
// the order of their keys; when no kit's value could be read the kits keep
// their PRECIO_UNITARIO, as the statement gives it.
void PreciarKits(fb::Database& db, fb::Transaction& tr, TDataSetCompacto& d, QStringList& errores) {
    // fila is the row's position counted from 0. leido stays false for a kit whose value raised an
    // error, which tells it from a kit worth 0.
    struct Kit {
        qint32 codigo, subcodigo;
        int fila;
        bool leido = false;
        double precio = 0;
    };
    const int codigo = d.FieldByName(kCodigo).Index(), subcodigo = d.FieldByName(kSubcodigo).Index();
    std::vector<Kit> kits;
    for (int fila : d.FilasQueEmpiezan(QStringLiteral("TIPO"), QStringLiteral("K")))
        kits.push_back({d.ValorVisible(fila, codigo).toInt(), d.ValorVisible(fila, subcodigo).toInt(), fila});
    if (kits.empty())
        return;
    std::sort(kits.begin(), kits.end(), [](const Kit& a, const Kit& b) {
        return std::make_pair(a.codigo, a.subcodigo) < std::make_pair(b.codigo, b.subcodigo);
    });
    bool alguno = false;
    fb::Query q(db, tr, QString());
    for (Kit& k : kits) {
        // An error stops this kit only: its text goes to errores and the next kit is still tried.
        try {
            k.precio = ValorKit(q, k.codigo, k.subcodigo);
            k.leido = alguno = true;
        } catch (const plataforma::Error& e) {
            errores << e.Mensaje();
        }
    }
    // The rows are edited even in a read-only set. The guard puts the former state back on every
    // way out, an exception included.
    const bool soloLectura = !d.CanModify();
    d.SetReadOnly(false);
    auto restaurar = qScopeGuard([&d, soloLectura] { d.SetReadOnly(soloLectura); });
    TField& precio = d.FieldByName(QStringLiteral("Precio"));
    const TField& unitario = d.FieldByName(QStringLiteral("PRECIO_UNITARIO"));
    TField& peso = d.FieldByName(QStringLiteral("Peso"));
    const TField& pesable = d.FieldByName(QStringLiteral("PESABLE"));
    for (const Kit& k : kits) {
        // Rows count from 0 and records from 1: row 0 is record 1.
        d.SetRecNo(k.fila + 1);
        d.Edit();
        // Three cases. With kits A read as 12000 and B failed, A gets 12000 and B gets 0; with
        // both failed, each gets its own PRECIO_UNITARIO.
        precio.SetAsFloat(!alguno ? unitario.AsFloat() : (k.leido ? k.precio : 0.0));
        peso.SetAsString(pesable.AsString().startsWith(u'S') ? QStringLiteral("Si") : QStringLiteral("No"));
        d.Post();
    }
    d.First();
}

// The rows of the products of these codes read again from db into d.
void ReemplazarCodigos(fb::Database& db, fb::Transaction& tr, TDataSetCompacto& d, const std::set<qint32>& codigos) {
    std::vector<qint32> todos(codigos.begin(), codigos.end());
    // With 2500 codes the passes take positions 0 to 999, 1000 to 1999 and 2000 to 2499. An empty
    // set runs no statement.
    for (size_t desde = 0; desde < todos.size(); desde += kCodigosPorLectura) {
        const size_t hasta = std::min(todos.size(), desde + kCodigosPorLectura);
        QStringList lista;
        std::vector<QVariantList> claves;
        for (size_t i = desde; i < hasta; ++i) {
            lista << QString::number(todos[i]);
            // Every code asked for goes into the keys, also one the query finds no row for, so a
            // product the copy deleted is named to Reemplazar too.
            claves.push_back({todos[i]});
        }
        fb::Query q(db, tr, ConsultaCatalogoArticulos(QStringLiteral("P.CODIGO IN (") + lista.join(u',') + u')'));
        q.ExecQuery();
        d.Reemplazar({kCodigo}, claves, q);
    }
}

// The products' codes of the keys a copy changed.
std::set<qint32> Codigos(const TCambiosCatalogo& cambios) {
    // The first value of a key is the product's code. Keys (10, 1) and (10, 2) give the single
    // entry 10, so all the rows of product 10 are read again.
    std::set<qint32> codigos;
    for (const QVariantList& clave : cambios.claves)
        codigos.insert(clave.value(0).toInt());
    return codigos;
}

// A check of the file's bytes, eight at a time: any one changed word, or a
// length, changes it.
quint64 Resumen(const QByteArray& cabecera, const QByteArray& imagen) {
    // The value runs on from the header into the image, so the two must be mixed in the same order
    // when writing and when reading.
    quint64 h = 0x9e3779b97f4a7c15ull;
    auto mezclar = [&h](const QByteArray& b) {
        const char* p = b.constData();
        size_t n = size_t(b.size());
        for (; n >= 8; p += 8, n -= 8) {
            // Copied with memcpy because p need not be aligned for a quint64. The word takes the
            // machine's byte order.
            quint64 w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xff51afd7ed558ccdull;
            h ^= h >> 29;
        }
        // The last 0 to 7 bytes, filled up with zeros. The length is mixed in so that trailing
        // zero bytes still count: 13 bytes give one full word, a tail of 5 bytes and 13 * 8 = 104.
        quint64 w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w ^ (quint64(b.size()) << 3)) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 32;
    };
    mezclar(cabecera);
    mezclar(imagen);
    return h;
}

}  // namespace

void DefinirCamposArticulos(TDataSetCompacto& d) {
    d.AddField(kCodigo, ftInteger, 0, fkData, true);
    d.AddField(kSubcodigo, ftInteger, 0, fkData, true);
    d.AddField(kBarras, ftString, 128);
    d.AddField(kNombre, ftString, 256);
    d.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    d.AddField(QStringLiteral("CLASIFICACION"), ftString, 40);
    d.AddField(kUnidad, ftString, 20);
    for (const char* n : {"PRECIO_UNITARIO", "PRECIO_UNITARIO1", "PRECIO_UNITARIO2"})
        d.AddField(QString::fromLatin1(n), ftFloat);
    for (const char* n : {"IVA_INCLUIDO", "IVA_INCLUIDO1", "IVA_INCLUIDO2"})
        d.AddField(QString::fromLatin1(n), ftString, 1);
    d.AddField(QStringLiteral("TARIFA_IVA"), ftFloat);
    d.AddField(QStringLiteral("IVA_EXCLUIDO"), ftString, 1);
    d.AddField(QStringLiteral("CLASE_CONSUMO"), ftString, 1);
    d.AddField(QStringLiteral("VALOR_CONSUMO"), ftFloat);
    d.AddField(QStringLiteral("CONSUMO_INCLUIDO"), ftString, 1);
    d.AddField(QStringLiteral("TIPO"), ftString, 1);
    d.AddField(QStringLiteral("PESABLE"), ftString, 1);
    d.AddField(QStringLiteral("PESO_PRODUCTO"), ftFloat);
    d.AddField(QStringLiteral("UBICACION"), ftString, 30);
    d.AddField(QStringLiteral("VOVIRI_COMPRA"), ftInteger);
    d.AddField(QStringLiteral("MANEJA_SERIAL"), ftString, 1);
    d.AddField(QStringLiteral("UTILIZA_EMPAQUE"), ftString, 1);
    d.AddField(QStringLiteral("DTOTRAN_SUGERIDO"), ftFloat);
    d.AddField(QStringLiteral("SUPERAR_DTOTRAN"), ftString, 1);
    d.AddField(QStringLiteral("TOPE_UVT"), ftSmallint);
    d.AddField(QStringLiteral("PORCENTAJE"), ftFloat);
    // Worked out once as the rows come in (not on every move of the cursor).
    d.AddField(QStringLiteral("Precio"), ftFloat).SetDisplayFormat(kMascaraImporte);
    d.AddField(QStringLiteral("Peso"), ftString, 2);
    d.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetDisplayFormat(kMascaraImporte);
    d.FieldByName(kBarras).SetDisplayLabel(QStringLiteral("CODIGO BARRAS"));
    d.FieldByName(kNombre).SetDisplayLabel(QStringLiteral("DESCRIPCIÓN"));
    d.SetLlegada(LlegadaArticulos());
}

// Built at the first call and kept until the program ends, so the reference may be held.
const QStringList& LlegadaArticulos() {
    static const QStringList campos = {kNombre, kCodigo, kSubcodigo};
    return campos;
}

// COUNT of a column skips nulls, so rows without CODIGO_ARTICULO do not count. The table is looked
// for only when at least one row counted.
bool UsaListaProductos(fb::Database& db, fb::Transaction& tr) {
    // The list is a database object of the installation; without it the
    // catalogue query serves.
    return fb::Contar(db, tr, QStringLiteral(" SELECT COUNT(CODIGO_ARTICULO) FROM PRODUCTOS_VARIABLES ")) >= 1 &&
           fb::ExisteTabla(db, tr, QStringLiteral("LISTA_PRODUCTOS"));
}

// Closing and creating again empties d first, whatever it held. The kits are priced once every row
// is in and q is closed, since PreciarKits finds them by their position in d.
void LeerArticulos(fb::Database& db, fb::Transaction& tr, TDataSetCompacto& d, QStringList& errores) {
    fb::Query q(db, tr, ConsultaCatalogoArticulos());
    d.Close();
    d.CreateDataSet();
    q.ExecQuery();
    d.CargarConsulta(q);
    q.Close();
    PreciarKits(db, tr, d, errores);
}

// The system table is asked first because a statement naming a missing COPIA column would raise an
// error. Without the column both names come back empty, and such an origin is not Nombrado.
TOrigenArticulos OrigenArticulos(fb::Database& db, fb::Transaction& tr) {
    TOrigenArticulos origen;
    if (!fb::HayFila(db, tr,
                     QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'COPIA_CATALOGO' AND "
                                    "RDB$FIELD_NAME = 'COPIA'")))
        return origen;
    fb::Query q(db, tr,
                QStringLiteral("SELECT TRIM(TABLA), TRIM(COPIA) FROM COPIA_CATALOGO WHERE TABLA IN ('PRODUCTO', "
                               "'UNIDAD')"));
    // A row that is not PRODUCTO is taken as UNIDAD, which holds only while the IN list names
    // these two tables. A table without a row leaves its name empty.
    for (q.ExecQuery(); !q.Eof(); q.Next())
        (q.FieldAt(0).AsString() == kProducto ? origen.producto : origen.unidad) = q.FieldAt(1).AsString();
    return origen;
}

// The layout is the mark (8 bytes), the header's length (4), the header, the check (8) and the
// image. With the names P7 and U12 the header is P7, a line feed and U12, 6 bytes, so the image
// starts at 8 + 4 + 6 + 8 = 26. LeerImagenArticulos must follow any change made here.
bool GuardarImagenArticulos(const QString& archivo, const TOrigenArticulos& origen, const QByteArray& imagen) {
    const QByteArray cabecera = origen.producto.toUtf8() + '\n' + origen.unidad.toUtf8();
    const quint32 largo = quint32(cabecera.size());
    QByteArray datos(kMarcaArchivo, sizeof kMarcaArchivo);
    datos.append(reinterpret_cast<const char*>(&largo), sizeof largo);
    const quint64 resumen = Resumen(cabecera, imagen);
    datos += cabecera;
    datos.append(reinterpret_cast<const char*>(&resumen), sizeof resumen);
    QSaveFile f(archivo);
    // commit is reached only when both writes were complete. Otherwise the temporary file is
    // dropped with f, and an earlier image stays until the caller removes it.
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size() && f.write(imagen) == imagen.size() &&
           f.commit();
}

// The checks go from the outside in: the fixed part, the header's length, the sum, and only then
// the image. origen is filled last, so a false return leaves it untouched.
bool LeerImagenArticulos(const QString& archivo, TOrigenArticulos& origen, TDataSetCompacto& d) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray datos = f.readAll();
    constexpr qsizetype kResumen = sizeof(quint64);
    quint32 largo = 0;
    if (datos.size() < qsizetype(sizeof kMarcaArchivo + sizeof largo) ||
        std::memcmp(datos.constData(), kMarcaArchivo, sizeof kMarcaArchivo) != 0)
        return false;
    std::memcpy(&largo, datos.constData() + sizeof kMarcaArchivo, sizeof largo);
    const qsizetype inicio = qsizetype(sizeof kMarcaArchivo + sizeof largo);
    // The subtraction is signed on purpose. A file of just 12 bytes gives 12 - 12 - 8 = -8, so
    // even a length of 0 is refused; unsigned, it would wrap round and pass.
    if (qsizetype(largo) > datos.size() - inicio - kResumen)
        return false;
    const QByteArray cabecera = datos.mid(inicio, qsizetype(largo));
    quint64 resumen = 0;
    std::memcpy(&resumen, datos.constData() + inicio + qsizetype(largo), sizeof resumen);
    const QByteArray imagen = datos.mid(inicio + qsizetype(largo) + kResumen);
    if (Resumen(cabecera, imagen) != resumen)
        return false;
    const qsizetype fin = cabecera.indexOf('\n');
    if (fin < 0)
        return false;
    try {
        d.CargarImagen(imagen);
    } catch (const ErrorDatos&) {
        return false;
    }
    origen.producto = QString::fromUtf8(cabecera.left(fin));
    origen.unidad = QString::fromUtf8(cabecera.mid(fin + 1));
    return true;
}

// Tries the list in memory, then imagen, then otraImagen, and falls back to LeerArticulos. The
// members are filled only after the commit, so an error on the way leaves no list for Tomar.
TArticulosGuardados::Forma TArticulosGuardados::Preparar(fb::Database& db, const TCambiosCatalogos& cambios,
                                                         const QString& imagen, const QString& otraImagen) {
    const TCambiosCatalogo producto = cambios.value(kProducto), unidad = cambios.value(kUnidad);
    const TOrigenArticulos antes{producto.anterior, unidad.anterior};
    const TOrigenArticulos ahora{producto.copia, unidad.copia};
    const QString base = db.DatosConexion().ruta;
    // The list kept in memory, when it is this database's.
    const QByteArray enMemoria = base_ == base && origen_ == antes ? imagen_ : QByteArray();
    Olvidar();
    // The thread of an earlier call may still be writing a file that is read or removed below.
    Esperar();
    fb::Transaction tr(db);
    if (UsaListaProductos(db, tr)) {
        if (!imagen.isEmpty())
            QFile::remove(imagen);
        return Forma::Ninguna;
    }
    const std::set<qint32> codigos = Codigos(producto);
    TDataSetCompacto d;
    DefinirCamposArticulos(d);
    QStringList errores;
    Forma forma = Forma::Entera;
    // The units stand as they were: their names are in every row.
    if (antes.Nombrado() && unidad.claves.empty() && int(codigos.size()) <= kMaximoCodigosCambiados) {
        bool guardada = false;
        if (!enMemoria.isEmpty()) {
            try {
                d.CargarImagen(enMemoria);
                guardada = true;
            } catch (const ErrorDatos&) {
            }
        }
        // guardada is tested first, so a list already found is not overwritten. A file of another
        // origin does get loaded into d before the comparison turns it down; the next load or
        // LeerArticulos replaces it.
        for (const QString& archivo : {imagen, otraImagen}) {
            TOrigenArticulos origen;
            if (!guardada && !archivo.isEmpty() && LeerImagenArticulos(archivo, origen, d) && origen == antes)
                guardada = true;
        }
        if (guardada) {
            // The rows come first, then every kit is priced again, not just the changed ones: a
            // kit's value depends on its components, whose codes may have changed while its own
            // did not.
            ReemplazarCodigos(db, tr, d, codigos);
            PreciarKits(db, tr, d, errores);
            forma = Forma::PorCambios;
        }
    }
    if (forma == Forma::Entera)
        LeerArticulos(db, tr, d, errores);
    tr.Commit();
    // The orders the capture asks for first, kept with the rows.
    d.SetOrden(kBarras);
    d.SetOrden(kNombre);
    base_ = base;
    origen_ = ahora;
    errores_ = errores;
    imagen_ = d.Imagen();
    listo_ = true;
    // After a change in UNIDAD these two stay empty, as Olvidar left them, and
    // GuardarParaPlantilla then finds no common start and derives nothing.
    if (unidad.claves.empty()) {
        antes_ = antes;
        codigos_ = codigos;
    }
    if (!imagen.isEmpty())
        Escribir(imagen, ahora, imagen_);
    return forma;
}

bool TArticulosGuardados::Tomar(fb::Database& db, fb::Transaction& tr, TDataSetCompacto& d, QStringList& errores) {
    if (!listo_ || base_ != db.DatosConexion().ruta)
        return false;
    // Cleared before the names are compared, so the list is offered once even when it turns out
    // not to serve. imagen_ stays for the next Preparar and for the template. A call for another
    // database returns above and does not use up the turn.
    listo_ = false;
    if (!(OrigenArticulos(db, tr) == origen_))
        return false;
    try {
        d.CargarImagen(imagen_);
    } catch (const ErrorDatos&) {
        return false;
    }
    // Replaces what the caller's list held; it does not add to it.
    errores = errores_;
    return true;
}

bool TArticulosGuardados::GuardarParaPlantilla(fb::Database& plantilla, const TCambiosCatalogos& cambios,
                                               const QString& imagen) {
    const TCambiosCatalogo producto = cambios.value(kProducto), unidad = cambios.value(kUnidad);
    const TOrigenArticulos antes{producto.anterior, unidad.anterior};
    const TOrigenArticulos ahora{producto.copia, unidad.copia};
    std::set<qint32> codigos = Codigos(producto);
    // The station's codes are read again too, since its rows for them came from the station's
    // copy. If that copy changed 10 and 20 and the template's changed 20 and 30, then 10, 20 and
    // 30 are read from the template. The limit applies to this joined set.
    codigos.insert(codigos_.begin(), codigos_.end());
    // Both lists stand as the copies they started from left them but for
    // the rows of those codes.
    const bool derivable = !imagen_.isEmpty() && antes.Nombrado() && antes == antes_ && unidad.claves.empty() &&
                           ahora.Nombrado() && int(codigos.size()) <= kMaximoCodigosCambiados;
    if (derivable) {
        fb::Transaction tr(plantilla);
        if (!UsaListaProductos(plantilla, tr)) {
            TDataSetCompacto d;
            DefinirCamposArticulos(d);
            d.CargarImagen(imagen_);
            QStringList errores;
            ReemplazarCodigos(plantilla, tr, d, codigos);
            PreciarKits(plantilla, tr, d, errores);
            tr.Commit();
            d.SetOrden(kBarras);
            d.SetOrden(kNombre);
            Escribir(imagen, ahora, d.Imagen());
            return true;
        }
    }
    // A thread still writing could bring the file back after it is removed.
    Esperar();
    QFile::remove(imagen);
    return false;
}

void TArticulosGuardados::Escribir(const QString& archivo, const TOrigenArticulos& origen, const QByteArray& imagen) {
    // Assigning to a std::thread that is still joinable ends the program, so the earlier one is
    // joined first.
    Esperar();
    // A file that stands for no copy, or was left half written, is not kept.
    escritor_ = std::thread([archivo, origen, imagen] {
        if (!(origen.Nombrado() && GuardarImagenArticulos(archivo, origen, imagen)))
            QFile::remove(archivo);
    });
}

void TArticulosGuardados::Esperar() {
    // join raises an error on a thread that never started or was already joined; with this test
    // the call can be repeated freely.
    if (escritor_.joinable())
        escritor_.join();
}

// Destroying a joinable std::thread would end the program.
TArticulosGuardados::~TArticulosGuardados() { Esperar(); }

// Drops the list in memory only. A file being written goes on, and the files on disk stay.
void TArticulosGuardados::Olvidar() {
    antes_ = {};
    codigos_.clear();
    base_.clear();
    origen_ = {};
    imagen_.clear();
    errores_.clear();
    listo_ = false;
}

TArticulosGuardados& ArticulosGuardados() {
    // Destroyed at the program's normal exit, which then waits for an image still being written.
    static TArticulosGuardados guardados;
    return guardados;
}
