/*
 * Keeps the customer record's columns in one table and derives from it both the fields of the data
 * set and the SELECT that fills them, so the two cannot drift apart. A data set gets its fields
 * from DefinirCdsClientes first, then CargarCliente fills it by identification; CompletarCliente
 * finishes and posts a record held in such a set. The search by name builds its own smaller list
 * instead. Database and transaction come from the caller, and nothing here starts or commits a
 * transaction. The last two functions stand apart: they read a till's settings and work out a
 * folder path.
 */
#include "till/lists/LstClientes.h"

#include "common/AdquirienteDian.h"
#include "platform/Firebird.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Rutas.h"
#include "till/core/UntPsEstFunciones.h"

#include <string_view>

using namespace datos;

namespace {

// One row gives a column's name, type and text length, the length being 0 for types that are not
// text. A row added to the table reaches both the data set and the query, so the name must also
// exist in CLIENTE.
struct CampoCliente {
    const char* nombre;
    TFieldType tipo;
    int tamano;
};
// The CLIENTE columns of the record, in the order QryClientes reads them.
constexpr CampoCliente kCamposCliente[] = {
    {"ID", ftString, 20},
    {"VERIFICACION", ftString, 1},
    {"CLASE", ftString, 1},
    {"NOMBRES", ftString, 30},
    {"APELLIDOS", ftString, 30},
    {"DIRECCION", ftString, 60},
    {"CIUDAD", ftString, 5},
    {"TELEFONOS", ftString, 20},
    {"CELULAR", ftString, 20},
    {"SEXO", ftString, 1},
    {"EMAIL", ftString, 60},
    {"CLASE_DESCUENTO", ftString, 1},
    {"VALOR_DESCUENTO", ftFloat, 0},
    {"FECHA_NACIMIENTO", ftDateTime, 0},
    {"CAMPOLIBRE1", ftString, 60},
    {"CAMPOLIBRE2", ftString, 60},
    {"OBSERVACIONES", ftString, 256},
    {"RETEICA", ftString, 1},
    {"RETEIVA", ftString, 1},
    {"RETEFUENTE", ftString, 1},
    {"NATURALEZA", ftSmallint, 0},
    {"REGIMEN", ftString, 1},
    {"ECONOMIC_ACTIVITY", ftInteger, 0},
    {"NOMBRE_CONTACTO", ftString, 60},
    {"TELEFONOS_CONTACTO", ftString, 20},
    {"CORREO_CONTACTO", ftString, 60},
    {"NUMBER_IDENTIFICATION", ftString, 20},
    {"CHECK_DIGIT", ftString, 1},
    {"TYPE_IDENTIFICATION", ftString, 1},
    {"TAX_REGIME_CONTACT", ftString, 2},
    {"DISTRICT", ftString, 50},
    {"LOCALITY", ftString, 50},
    {"CITY_CODE", ftString, 6},
    {"CITY", ftString, 50},
    {"STATE_CODE", ftString, 2},
    {"STATE", ftString, 50},
    {"BUSINESS_NAME", ftString, 256},
    {"TAX_REGIME", ftString, 2},
    {"ZIP_CODE", ftString, 6},
    {"CODE_RESPONSIBILITY", ftString, 30},
    {"SUBMIT_PDF", ftString, 1},
    {"TIPO_CLIENTE", ftString, 1},
    {"CODIGO_BARRAS", ftString, 128},
    {"FOTO", ftString, 30},
    {"CUPO_CREDITO", ftFloat, 0},
    {"TOLERANCIA_MORA", ftSmallint, 0},
    {"DESCUENTO_BONO", ftFloat, 0},
    {"DESCUENTO_BONO_APARTIR", ftFloat, 0},
    {"SALDO_BONO", ftFloat, 0},
    {"OTRA_PROFESION", ftString, 256},
    {"HIJOS_MAYORES", ftInteger, 0},
    {"HIJOS_MENORES", ftInteger, 0},
    {"MASCOTA", ftString, 1},
    {"PROFESION", ftSmallint, 0},
};

// Empty text gives the null QChar, which CompletarCliente tests for with isNull.
QChar PrimeraLetra(const QString& texto) { return texto.isEmpty() ? QChar() : texto.at(0); }

// Shifts the letters between desde and hasta by diferencia, which is 32 towards lower case and -32
// towards upper case. Letters outside that range stay as they are: "Peña" in upper case becomes
// "PEñA".
QString CambiarCaso(QString texto, char16_t desde, char16_t hasta, int diferencia) {
    for (QChar& c : texto)
        if (c.unicode() >= desde && c.unicode() <= hasta)
            c = QChar(char16_t(c.unicode() + diferencia));
    return texto;
}

}  // namespace

// "900123" with digit "4" gives "900123-4"; a blank digit gives "900123" with no dash.
QString IdentificacionCompleta(const QString& id, const QString& verificacion) {
    return verificacion.trimmed().isEmpty() ? id : id + u'-' + verificacion;
}

void DefinirCdsClientes(TClientDataSet& cds) {
    cds.Name = QStringLiteral("CdsClientes");
    // The string_view makes this compare the characters; two const char pointers would compare
    // addresses.
    for (const CampoCliente& c : kCamposCliente)
        cds.AddField(QString::fromLatin1(c.nombre), c.tipo, c.tamano, fkData, c.nombre == std::string_view("ID"));
    // NOMBRE and IDENTIFICACION are worked out from other fields, so they stay out of the table
    // and therefore out of the SELECT.
    cds.AddField(QStringLiteral("NOMBRE"), ftString, 60, fkCalculated);
    cds.AddField(QStringLiteral("IDENTIFICACION"), ftString, 20, fkCalculated);
    cds.FieldByName(QStringLiteral("VALOR_DESCUENTO")).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    cds.OnCalcFields = [](TDataSet& ds) {
        const auto texto = [&ds](const char* campo) { return ds.FieldByName(QString::fromLatin1(campo)).AsString(); };
        ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(texto("NOMBRES") + u' ' + texto("APELLIDOS"));
        ds.FieldByName(QStringLiteral("IDENTIFICACION"))
            .SetAsString(IdentificacionCompleta(texto("ID"), texto("VERIFICACION")));
    };
}

// IDENTIFICACION is read under the alias ID, because in the data set IDENTIFICACION is the
// calculated text with its digit. Without the SALDO_BONO column the query selects a constant 0
// under that name, so the result has the same columns in both cases.
QString ConsultaClientes(bool conSaldoBono) {
    QStringList columnas;
    for (const CampoCliente& c : kCamposCliente) {
        const std::string_view nombre(c.nombre);
        columnas << (nombre == "ID"                            ? QStringLiteral("IDENTIFICACION ID")
                     : nombre == "SALDO_BONO" && !conSaldoBono ? QStringLiteral("0 SALDO_BONO")
                                                               : QString::fromLatin1(c.nombre));
    }
    return QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
           QStringLiteral("\nFROM CLIENTE\nWHERE IDENTIFICACION =:IDCLIENTE");
}

void CargarCliente(fb::Database& db, fb::Transaction& tr, const QString& identificacion, TClientDataSet& cds) {
    // The till's template keeps no bonus balance of its own: 0 then.
    fb::Query q(db, tr,
                ConsultaClientes(fb::ExisteColumna(db, tr, QStringLiteral("CLIENTE"), QStringLiteral("SALDO_BONO"))));
    q.ParamByName(QStringLiteral("IDCLIENTE")).SetString(identificacion);
    q.ExecQuery();
    cds.CreateDataSet();
    cds.CargarConsulta(q);
    cds.First();
}

// Compares the bare identification, without dash or verification digit.
bool ExisteCliente(fb::Database& db, fb::Transaction& tr, const QString& identificacion) {
    fb::Query q(db, tr, QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE IDENTIFICACION =:CLIENTE"));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(identificacion);
    q.ExecQuery();
    return !q.Eof();
}

QString MinusculasAscii(const QString& texto) { return CambiarCaso(texto, u'A', u'Z', 'a' - 'A'); }
QString MayusculasAscii(const QString& texto) { return CambiarCaso(texto, u'a', u'z', 'A' - 'a'); }

// Looks for the text anywhere in NOMBRES, not in APELLIDOS, and returns the number of rows. LIKE
// tells upper from lower case, hence three patterns: "Ana" is tried as "%ana%", "%ANA%" and
// "%Ana%". Empty text becomes "%%", which matches every name that is not null.
int BuscarClientesPorNombre(fb::Database& db, fb::Transaction& tr, const QString& texto, TClientDataSet& lista) {
    fb::Query q(db, tr,
                QStringLiteral("SELECT IDENTIFICACION, NOMBRES, APELLIDOS, DIRECCION, TELEFONOS, CELULAR\n"
                               "FROM CLIENTE\n"
                               "WHERE (NOMBRES LIKE :CLIENTEMIN) or (NOMBRES LIKE :CLIENTEMAY) or "
                               "(NOMBRES LIKE :CLIENTECAP)\n"
                               "ORDER BY NOMBRES"));
    const auto patron = [](const QString& t) { return u'%' + t + u'%'; };
    q.ParamByName(QStringLiteral("CLIENTEMIN")).SetString(patron(MinusculasAscii(texto)));
    q.ParamByName(QStringLiteral("CLIENTEMAY")).SetString(patron(MayusculasAscii(texto)));
    q.ParamByName(QStringLiteral("CLIENTECAP")).SetString(patron(texto));
    q.ExecQuery();
    lista.Close();
    // The list may still have the fields of an earlier use; they go before this query's columns
    // are loaded.
    lista.ClearFields();
    lista.CargarConsulta(q);
    lista.First();
    return lista.RecordCount();
}

// Works on the record in cds and only reads from the database: Creado means the record was
// completed and posted to the data set, not that a CLIENTE row was written. The two refusals
// return before Post, with the ID already normalised in the record.
TResultadoCreacion CompletarCliente(fb::Database& db, fb::Transaction& tr, TClientDataSet& cds) {
    TField& id = cds.FieldByName(QStringLiteral("ID"));
    const QChar clase = PrimeraLetra(cds.FieldByName(QStringLiteral("CLASE")).AsString());
    // Normalising depends on the class, so it waits until both class and ID are there. It comes
    // before the file name check so that the check sees the final ID.
    if (!clase.isNull() && !id.AsString().isEmpty())
        id.SetAsString(NormalizarIdentificacion(id.AsString(), clase));
    if (clase == u'N' && cds.FieldByName(QStringLiteral("VERIFICACION")).AsString().isEmpty())
        return TResultadoCreacion::FaltaVerificacion;
    // The answer of the DIAN and the photo are files named after it.
    if (!IdentificacionParaArchivo(id.AsString()))
        return TResultadoCreacion::IdentificacionNoValida;
    fb::Query q(db, tr,
                QStringLiteral("SELECT CIU_NOMBRE, CIU_CODIGO_DEPARTAMENTO, CIU_NOMBRE_DEPARTAMENTO FROM CIUDAD "
                               "WHERE CIU_CODIGO_DANE = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetString(cds.FieldByName(QStringLiteral("CITY_CODE")).AsString());
    q.ExecQuery();
    // A city code that CIUDAD lacks is not an error: CITY, STATE_CODE and STATE keep what they
    // had. FieldAt goes by position, so the order of the SELECT matters.
    if (!q.Eof()) {
        cds.FieldByName(QStringLiteral("CITY")).SetAsString(q.FieldAt(0).AsString());
        cds.FieldByName(QStringLiteral("STATE_CODE")).SetAsString(q.FieldAt(1).AsString());
        cds.FieldByName(QStringLiteral("STATE")).SetAsString(q.FieldAt(2).AsString());
    }
    cds.Post();
    return TResultadoCreacion::Creado;
}

// One of the three settings is enough: with both test settings at "N", a DefectoFactura of "D"
// still gives true.
bool ReiniciaComoFacturaVenta(const TCaja& caja) {
    return caja.PruebasFE == u"S" || caja.PruebasFEE == u"S" || caja.DefectoFactura == u"D";
}

// For "localhost", in any letter case, the folder is Archivos under baseDatosServidor. Any other
// name is taken as a network share: "CAJA1" gives \\CAJA1\Archivos, which RutaLocal then turns
// into the path returned, and baseDatosServidor is not used.
QString CarpetaArchivosCompartidos(const QString& servidor, const QString& baseDatosServidor) {
    if (servidor.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return plataforma::Ruta({baseDatosServidor, u"Archivos"});
    return plataforma::RutaLocal(QStringLiteral("\\\\") + servidor + QStringLiteral("\\Archivos"));
}
