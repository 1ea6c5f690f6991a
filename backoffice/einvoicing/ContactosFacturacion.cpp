/*
 * Loads the customers into a client data set and writes their billing-contact columns, either one
 * edited row at a time or with one bulk UPDATE assembled from the constant tables at the top. Each
 * table entry ties a target column to its width and to the sources it may take. CopiaContacto
 * checks the target before indexing the table, and CopiarContacto builds on it and checks the
 * source the same way.
 */
#include "backoffice/einvoicing/ContactosFacturacion.h"

#include "common/ClientDataSet.h"
#include "platform/Error.h"

#include <array>

namespace {

// In SQL a null operand makes the whole concatenation null, so the surname is joined only when
// there is one.
constexpr const char* kNombreCompleto = "IIF(APELLIDOS IS NULL, NOMBRES, NOMBRES||' '||APELLIDOS)";

constexpr std::array<TFuenteContacto, 3> kFuentesNombre{{
    {"Nombre del cliente", kNombreCompleto},
    {"Campo libre 1", "CAMPOLIBRE1"},
    {"Campo libre 2", "CAMPOLIBRE2"},
}};
constexpr std::array<TFuenteContacto, 4> kFuentesTelefonos{{
    {"Teléfonos", "TELEFONOS"},
    {"Campo libre 1", "CAMPOLIBRE1"},
    {"Campo libre 2", "CAMPOLIBRE2"},
    {"Número de movil", "CELULAR"},
}};
constexpr std::array<TFuenteContacto, 3> kFuentesCorreo{{
    {"Correo electrónico", "EMAIL"},
    {"Campo libre 1", "CAMPOLIBRE1"},
    {"Campo libre 2", "CAMPOLIBRE2"},
}};

// The rows follow the values of TDestinoContacto, which serve as the index, and a source is also
// chosen by its position, so reordering either table changes what gets copied. Each Fuentes only
// views one of the arrays above, which live as long as the program.
const std::array<TCopiaContacto, 3> kCopias{{
    {"NOMBRE_CONTACTO", 60, "Copiar el responsable de facturación de...", kFuentesNombre},
    {"TELEFONOS_CONTACTO", 20, "Copiar los teléfonos de facturación de...", kFuentesTelefonos},
    {"CORREO_CONTACTO", 60, "Copiar el correo electrónico de facturación de...", kFuentesCorreo},
}};

}  // namespace

const TCopiaContacto& CopiaContacto(TDestinoContacto destino) {
    const int i = int(destino);
    // An enum with a fixed int base can hold any int through a cast, hence the range check.
    if (i < 0 || i >= int(kCopias.size()))
        throw plataforma::Error(QStringLiteral("Columna de contacto desconocida: %1").arg(i));
    return kCopias[size_t(i)];
}

void LeerContactos(fb::Transaction& tr, datos::TClientDataSet& cds) {
    // The city by its DANE code, the first one when two cities share it, so
    // that no customer shows twice.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CC.IDENTIFICACION, IIF(CC.APELLIDOS IS NULL, CC.NOMBRES, "
                               "CC.NOMBRES||' '||CC.APELLIDOS) NOMBRES, CC.DIRECCION, CC.TELEFONOS, "
                               "CC.NOMBRE_CONTACTO, CC.TELEFONOS_CONTACTO, CC.CORREO_CONTACTO, "
                               "(SELECT FIRST 1 CI.CIU_NOMBRE FROM CIUDAD CI WHERE CI.CIU_CODIGO_DANE = CC.CIUDAD "
                               "ORDER BY CI.CIU_CODIGO) CIUDAD "
                               "FROM CLIENTE CC ORDER BY 2, 1"));
    q.ExecQuery();
    // Closed only once the query has executed, so a failing statement leaves the previous list in
    // place.
    cds.Close();
    cds.CargarConsulta(q);
}

void GrabarContacto(fb::Transaction& tr, const QString& identificacion, const QVariant& nombre,
                    const QVariant& telefonos, const QVariant& correo) {
    // The three columns are overwritten together: a caller changing one must pass the current
    // values of the others.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE CLIENTE SET NOMBRE_CONTACTO = :NOMBRE_CONTACTO, TELEFONOS_CONTACTO = "
                               ":TELEFONOS_CONTACTO, CORREO_CONTACTO = :CORREO_CONTACTO WHERE IDENTIFICACION = "
                               ":IDENTIFICACION"));
    q.ParamByName(QStringLiteral("NOMBRE_CONTACTO")) = nombre;
    q.ParamByName(QStringLiteral("TELEFONOS_CONTACTO")) = telefonos;
    q.ParamByName(QStringLiteral("CORREO_CONTACTO")) = correo;
    q.ParamByName(QStringLiteral("IDENTIFICACION")) = identificacion;
    q.ExecQuery();
}

int CopiarContacto(fb::Transaction& tr, TDestinoContacto destino, int fuente,
                   const std::optional<QString>& identificacion) {
    // Destination Telefonos with source 3 gives SET TELEFONOS_CONTACTO = SUBSTRING(CELULAR FROM 1
    // FOR 20).
    const TCopiaContacto& copia = CopiaContacto(destino);
    if (fuente < 0 || fuente >= int(copia.Fuentes.size()))
        throw plataforma::Error(QStringLiteral("Origen de la copia desconocido: %1").arg(fuente));
    // Both texts are this unit's constants: nothing typed reaches the statement.
    QString sql = QStringLiteral("UPDATE CLIENTE SET %1 = SUBSTRING(%2 FROM 1 FOR %3)")
                      .arg(QLatin1String(copia.Columna), QLatin1String(copia.Fuentes[size_t(fuente)].Expresion))
                      .arg(copia.Ancho);
    // Without this clause the UPDATE reaches the whole table. Only an absent optional means that;
    // an empty identification still adds the WHERE.
    if (identificacion)
        sql += QStringLiteral(" WHERE IDENTIFICACION = :IDENTIFICACION");
    fb::Query q(tr.DB(), tr, sql);
    if (identificacion)
        q.ParamByName(QStringLiteral("IDENTIFICACION")) = *identificacion;
    q.ExecQuery();
    return q.RowsAffected();
}
