/*
 * Answers what the catalog screens ask before they delete or save a customer, supplier or payment
 * entity, and prepares buyer data for a customer record. The movement guards each count rows that
 * name the record and report true as soon as one exists. They run in the table's own transaction,
 * while the city lookup also accepts a transaction directly. The two dataset routines work on the
 * current row's fields and run no SQL.
 */
#include "backoffice/catalogs/Clientes.h"

#include <QStringList>

namespace {

constexpr int kNombreDian = 60;
constexpr int kNombres = 30;
constexpr int kApellidos = 30;

}  // namespace

bool ClienteConMovimiento(TTablaBD& tabla, const QVariant& identificacion) {
    const QString cliente = QStringLiteral("CLIENTE");
    // The second count runs only when the first finds nothing, so a customer with sales costs one
    // query.
    return fb::Contar(tabla.Transaccion(),
                      QStringLiteral("SELECT COUNT(*) REGISTROS FROM MOVIMIENTOM WHERE CLIENTE =:CLIENTE"),
                      {{cliente, identificacion}}) > 0 ||
           fb::Contar(tabla.Transaccion(),
                      QStringLiteral("SELECT COUNT(*) REGISTROS FROM CUADERNO_CLIENTES WHERE CLIENTE =:CLIENTE"),
                      {{cliente, identificacion}}) > 0;
}

int EstadoProveedorFE(TTablaBD& tabla) {
    return fb::Valor(tabla.Transaccion(),
                     QStringLiteral("SELECT FPA_ESTADO FROM FEL_PARAMETROS WHERE FPA_COD_PROVEEDOR = 1"))
        .toInt();
}

TNombreAdquiriente DividirNombreCliente(const QString& nombre) {
    // The cut to 60 comes before the split, so a long name can lose the end of its last word.
    // Skipping empty parts keeps double blanks from counting as words.
    const QStringList palabras = nombre.left(kNombreDian).split(u' ', Qt::SkipEmptyParts);
    TNombreAdquiriente n;
    // "ANA MARIA PEREZ GOMEZ" gives "ANA MARIA" and "PEREZ GOMEZ"; "JUAN PEREZ" goes whole to
    // Nombres and leaves Apellidos empty.
    n.Nombres = palabras.mid(0, 2).join(u' ').left(kNombres);
    n.Apellidos = palabras.mid(2).join(u' ').left(kApellidos);
    return n;
}

QString PreguntaGuardarAdquiriente(const TRestAdquiriente& adquiriente) {
    return QString(12, u' ') + QStringLiteral("¿Desea guardar la información recuperada de la DIAN?") +
           QStringLiteral("\r\nNOMBRE O RAZÓN SOCIAL: ") + adquiriente.Nombre +
           QStringLiteral("\r\n   CORREO ELECTRÓNICO: ") + adquiriente.Correo;
}

TCiudadDane CiudadPorCodigoDane(TTablaBD& tabla, const QString& codigoDane) {
    return CiudadPorCodigoDane(tabla.Transaccion(), codigoDane);
}

TCiudadDane CiudadPorCodigoDane(fb::Transaction& tr, const QString& codigoDane) {
    TCiudadDane c;
    // A blank code returns the default result, with Encontrada false, without running a query.
    if (codigoDane.trimmed().isEmpty())
        return c;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CIU_NOMBRE, CIU_CODIGO_DEPARTAMENTO, CIU_NOMBRE_DEPARTAMENTO FROM CIUDAD "
                               "WHERE CIU_CODIGO_DANE = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetString(codigoDane.trimmed());
    q.ExecQuery();
    if (q.Eof())
        return c;
    // Set only once a row is at hand, so callers must test it and not whether Nombre is empty.
    c.Encontrada = true;
    c.Nombre = q.FieldAt(0).AsString().trimmed();
    c.CodigoDepartamento = q.FieldAt(1).AsString().trimmed();
    c.Departamento = q.FieldAt(2).AsString().trimmed();
    return c;
}

bool ProveedorConMovimiento(TTablaBD& tabla, const QVariant& identificacion) {
    return fb::Contar(tabla.Transaccion(),
                      QStringLiteral("SELECT COUNT(*) REGISTROS FROM CUADERNO_PROVEEDORES WHERE PROVEEDOR =:PROVEEDOR"),
                      {{QStringLiteral("PROVEEDOR"), identificacion}}) > 0;
}

bool EntidadConMovimiento(TTablaBD& tabla, const QVariant& codigo) {
    return fb::Contar(tabla.Transaccion(),
                      QStringLiteral("SELECT COUNT(*) REGISTROS FROM MOVIMIENTO_MODPAGOS WHERE ENTIDAD =:ENTIDAD"),
                      {{QStringLiteral("ENTIDAD"), codigo}}) > 0;
}

bool ComisionIncompleta(const datos::TDataSet& entidad) {
    if (entidad.FieldByName(QStringLiteral("MANEJA_COMISION")).AsString().trimmed() != u"S")
        return false;
    // Only emptiness is tested, after trimming; whether an account or percentage makes sense is
    // not judged here.
    for (const char* campo : {"NIT_BANCO", "CUENTA_BANCARIA", "CUENTA_CONTABLE", "PORCENTAJE_COMISION"})
        if (entidad.FieldByName(QLatin1String(campo)).AsString().trimmed().isEmpty())
            return true;
    return false;
}

// Reads TIPO from the row as it stands, so call it after the type has its final value.
void LimpiarDatosTarjeta(datos::TDataSet& entidad) {
    if (entidad.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == kAdministradorTarjetas)
        return;
    entidad.FieldByName(QStringLiteral("CLASE_TARJETA")).Clear();
    entidad.FieldByName(QStringLiteral("TIPO_TARJETA")).Clear();
}
