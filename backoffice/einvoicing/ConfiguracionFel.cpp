/*
 * Reads and writes the electronic invoicing setup: the active provider, its connection values and
 * the definitions of each document type. CargarDocumentosDisponibles lists the numberings of the
 * store and its tills in memory, MarcarTransmision changes their transmission mode there, and
 * GrabarConfiguracion carries those modes to FEL_DOCUMENTOS together with the provider's settings.
 * The display names built for that list are also keys: the functions that pick a definition's
 * type, class and DIAN standard match on their wording. Nothing here commits, so the writes last
 * only if the caller commits the store transaction.
 */
#include "backoffice/einvoicing/ConfiguracionFel.h"

#include "backoffice/core/RutinasCartilla.h"
#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"

namespace fel {

namespace {

// An empty text becomes an invalid QVariant, so that a path left blank is stored as NULL and not
// as an empty string.
QVariant TextoONulo(const QString& texto) { return texto.isEmpty() ? QVariant() : QVariant(texto); }

// An invalid date is stored as day 0, which LeerParametrosActivos turns back into a null QDate, so
// a missing start date survives a save and a reload.
qint32 DiaPeriodo(const QDate& fecha) { return fecha.isValid() ? FechaAPeriodo(fecha) : 0; }

}  // namespace

// Takes the first row with FPA_ESTADO 1 and ignores others, so the result is definite only while a
// single provider is active. With no such row it returns the structure as constructed, without
// Activo being set here.
TParametrosFel LeerParametrosActivos(fb::Transaction& tienda) {
    TParametrosFel p;
    fb::Query q(tienda.DB(), tienda, QStringLiteral("SELECT * FROM FEL_PARAMETROS WHERE FPA_ESTADO = 1"));
    q.ExecQuery();
    if (q.Eof())
        return p;
    auto campo = [&q](const char* nombre) { return q.FieldByName(QString::fromLatin1(nombre)); };
    p.Proveedor = qint16(campo("FPA_COD_PROVEEDOR").AsInteger());
    p.Activo = true;
    const qint32 inicio = campo("FPA_FECHA_INICIO").AsInteger();
    // Only a positive day number is converted; 0 is what DiaPeriodo writes for no date.
    p.Inicio = inicio > 0 ? PeriodoAFecha(inicio) : QDate();
    p.Contingencia = qint16(campo("FPA_CONTINGENCIA").AsInteger());
    // The interval travels as text because it is edited as text. A NULL column shows as "5", while
    // a stored 0 stays "0".
    p.Intervalo = campo("FPA_DESCARGA_ACUSES").IsNull() ? QStringLiteral("5")
                                                        : QString::number(campo("FPA_DESCARGA_ACUSES").AsInteger());
    p.CopiarXml = campo("FPA_COPIAR_XML").AsInteger() == 1;
    p.RutaXml = campo("FPA_RUTA_XML").AsString();
    p.CopiarPdf = campo("FPA_COPIAR_PDF").AsInteger() == 1;
    p.RutaPdf = campo("FPA_RUTA_PDF").AsString();
    // Any value other than 1 reads as mode 0, so the rest of the code meets only 0 and 1 from
    // here.
    p.Modo = campo("FPA_MODO").AsInteger() == 1 ? 1 : 0;
    p.ModoEquivalente = campo("FPA_MODO_EQUIVALENTE").AsInteger() == 1 ? 1 : 0;
    return p;
}

// The query has no ORDER BY, so callers must not rely on the position of a provider in the list,
// only on its code.
QList<std::pair<qint16, QString>> LeerProveedores(fb::Transaction& comun) {
    QList<std::pair<qint16, QString>> proveedores;
    fb::Query q(comun.DB(), comun, QStringLiteral("select fep_codigo, fep_nombre from fel_proveedores"));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        proveedores.append({qint16(q.FieldAt(0).AsInteger()), q.FieldAt(1).AsString()});
    return proveedores;
}

// Tries the update first and inserts only when no row has the provider's code; returns true when
// the row was created. Other providers keep their FPA_ESTADO, so DesactivarProveedores has to run
// before this call for a single one to remain active.
bool ActivarProveedor(fb::Transaction& tienda, const TParametrosFel& p) {
    const QVariantMap valores{{QStringLiteral("SUP"), p.Proveedor},
                              {QStringLiteral("INICIO"), DiaPeriodo(p.Inicio)},
                              {QStringLiteral("CONTINGENCIA"), p.Contingencia},
                              {QStringLiteral("MODO"), p.Modo},
                              {QStringLiteral("MODO_EQUIVALENTE"), p.ModoEquivalente}};
    const int filas =
        fb::Ejecutar(tienda,
                     QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_ESTADO = 1, FPA_FECHA_INICIO = :INICIO, "
                                    "FPA_CONTINGENCIA = :CONTINGENCIA, FPA_MODO = :MODO, FPA_MODO_EQUIVALENTE = "
                                    ":MODO_EQUIVALENTE WHERE FPA_COD_PROVEEDOR = :SUP"),
                     valores);
    // An existing row keeps its download interval, copy options and paths, because the update
    // names none of them.
    if (filas > 0)
        return false;
    // A provider used for the first time starts with an acknowledgement interval of 30, XML
    // copying off and no XML path. These are fixed here and not taken from p; GrabarConfiguracion
    // can replace them later.
    fb::Ejecutar(tienda,
                 QStringLiteral("INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO, FPA_FECHA_INICIO, "
                                "FPA_CONTINGENCIA, FPA_DESCARGA_ACUSES, FPA_COPIAR_XML, FPA_RUTA_XML, FPA_MODO, "
                                "FPA_MODO_EQUIVALENTE) VALUES (:SUP, 1, :INICIO, :CONTINGENCIA, 30, 0, NULL, :MODO, "
                                ":MODO_EQUIVALENTE)"),
                 valores);
    return true;
}

// Switches off every row without a condition. Run after ActivarProveedor it would also undo that
// activation.
void DesactivarProveedores(fb::Transaction& tienda) {
    fb::Ejecutar(tienda, QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_ESTADO = 0"));
}

// Returns the connection parameters the provider defines, ordered by code. url is optional: a null
// pointer skips the address, otherwise it receives the provider's FEP_URL.
QList<TDefinicionConexion> LeerDefinicionesConexion(fb::Transaction& comun, qint16 proveedor, QString* url) {
    QList<TDefinicionConexion> definiciones;
    fb::Query q(comun.DB(), comun,
                QStringLiteral("select par.*, sup.fep_url from fel_par_conexion par inner join fel_proveedores sup "
                               "on (sup.fep_codigo = par.fpc_cod_proveedor and par.fpc_cod_proveedor = :sup) "
                               "order by par.fpc_codigo"));
    q.ParamByName(QStringLiteral("SUP")).SetInteger(proveedor);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        // The join repeats the provider's address on each parameter row, so every pass assigns the
        // same value.
        if (url)
            *url = q.FieldByName(QStringLiteral("FEP_URL")).AsString();
        definiciones.append({qint16(q.FieldByName(QStringLiteral("FPC_CODIGO")).AsInteger()),
                             q.FieldByName(QStringLiteral("FPC_NOMBRE")).AsString(),
                             q.FieldByName(QStringLiteral("FPC_MASCARA")).AsString()});
    }
    // Without parameters the inner join gives no rows and the loop never reaches the address, so
    // it is read from the provider alone. An unknown provider leaves url empty.
    if (url && definiciones.isEmpty()) {
        fb::Query u(comun.DB(), comun, QStringLiteral("select fep_url from fel_proveedores where fep_codigo = :sup"));
        u.ParamByName(QStringLiteral("SUP")).SetInteger(proveedor);
        u.ExecQuery();
        *url = u.Eof() ? QString() : u.FieldAt(0).AsString();
    }
    return definiciones;
}

// An address saved for the provider wins in both modes; the official and test defaults count only
// while none is stored. Changing oficial therefore has no effect on the result once an address has
// been saved.
QString DireccionConexion(fb::Transaction& tienda, qint16 proveedor, bool oficial, const QString& urlOficial,
                          const QString& urlPruebas) {
    const QString guardada = LeerParametroConexion(proveedor, kParametroDireccion, tienda);
    if (!guardada.isEmpty())
        return guardada;
    return oficial ? urlOficial : urlPruebas;
}

// Saves the whole setup or nothing, inside the caller's transaction. The main UPDATE goes by
// provider code and inserts nothing, so the provider's row must already exist, as ActivarProveedor
// leaves it. FPA_ESTADO is not touched.
void GrabarConfiguracion(fb::Transaction& tienda, const TParametrosFel& p, const QString& direccion,
                         const QList<std::pair<qint16, QString>>& valores, datos::TDataSet& documentos) {
    // The savepoint limits a failure to this call: what the caller wrote earlier in the same
    // transaction stays.
    tienda.DB().ExecuteImmediate(tienda, QStringLiteral("SAVEPOINT GRABAR_CONFIGURACION_FE"));
    try {
        // The connection values first: a refused password stops the save
        // before anything else is written.
        GrabarParametroConexion(p.Proveedor, kParametroDireccion, direccion, tienda);
        // Entries with a code of 0 or less are skipped; the address has already been written from
        // its own argument.
        for (const auto& [codigo, valor] : valores)
            if (codigo > 0)
                GrabarParametroConexion(p.Proveedor, codigo, valor, tienda);
        // toInt reports through the flag whether the text is a whole number. "15" is stored as 15,
        // while "" or "15x" is stored as NULL, which LeerParametrosActivos later shows as "5".
        bool intervalo = false;
        const int minutos = p.Intervalo.toInt(&intervalo);
        fb::Ejecutar(tienda,
                     QStringLiteral("UPDATE FEL_PARAMETROS SET FPA_FECHA_INICIO = :INICIO, FPA_CONTINGENCIA = "
                                    ":CONTINGENCIA, FPA_DESCARGA_ACUSES = :ACUSES, FPA_COPIAR_XML = :COPIAR_XML, "
                                    "FPA_RUTA_XML = :RUTA_XML, FPA_MODO = :MODO, FPA_COPIAR_PDF = :COPIAR_PDF, "
                                    "FPA_RUTA_PDF = :RUTA_PDF, FPA_MODO_EQUIVALENTE = :MODO_EQUIVALENTE "
                                    "WHERE FPA_COD_PROVEEDOR = :SUP"),
                     {{QStringLiteral("SUP"), p.Proveedor},
                      {QStringLiteral("INICIO"), DiaPeriodo(p.Inicio)},
                      {QStringLiteral("CONTINGENCIA"), p.Contingencia},
                      {QStringLiteral("ACUSES"), intervalo ? QVariant(minutos) : QVariant()},
                      {QStringLiteral("COPIAR_XML"), p.CopiarXml ? 1 : 0},
                      {QStringLiteral("RUTA_XML"), TextoONulo(p.RutaXml)},
                      {QStringLiteral("MODO"), p.Modo},
                      {QStringLiteral("COPIAR_PDF"), p.CopiarPdf ? 1 : 0},
                      {QStringLiteral("RUTA_PDF"), TextoONulo(p.RutaPdf)},
                      {QStringLiteral("MODO_EQUIVALENTE"), p.ModoEquivalente}});
        // Mode 1 takes every till out of invoice testing, and the next condition does the same for
        // equivalent documents. Mode 0 leaves the flags as they are. Once they are "N",
        // CargarDocumentosDisponibles no longer lists the test numberings.
        if (p.Modo == 1)
            fb::Ejecutar(tienda, QStringLiteral("UPDATE CAJA SET PRUEBAS_FE = 'N'"));
        if (p.ModoEquivalente == 1)
            fb::Ejecutar(tienda, QStringLiteral("UPDATE CAJA SET PRUEBAS_FEE = 'N'"));
        // A closed list is accepted and leaves FEL_DOCUMENTOS unchanged. The bookmark is taken
        // because the loop moves the cursor of a data set that the caller may be showing.
        if (documentos.Active()) {
            const datos::TBookmark marca = documentos.GetBookmark();
            for (documentos.First(); !documentos.Eof(); documentos.Next()) {
                const auto& modo = documentos.FieldByName(QStringLiteral("FDO_MODO_TRANSMISION"));
                // The key is type, module and invoice class, without a condition on FDO_ACTIVO, so
                // inactive definitions under the same key take the mode too. A null mode in the
                // list is written as NULL.
                fb::Ejecutar(
                    tienda,
                    QStringLiteral("UPDATE FEL_DOCUMENTOS SET FDO_MODO_TRANSMISION =:FDO_MODO_TRANSMISION "
                                   "WHERE FDO_TIPO_DOC =:FDO_TIPO_DOC AND FDO_MODULO =:FDO_MODULO AND "
                                   "FDO_CLASE_FACTURA =:CONTINGENCY"),
                    {{QStringLiteral("FDO_MODO_TRANSMISION"), modo.IsNull() ? QVariant() : modo.Value()},
                     {QStringLiteral("FDO_TIPO_DOC"), documentos.FieldByName(QStringLiteral("TIPO")).AsString()},
                     {QStringLiteral("FDO_MODULO"), documentos.FieldByName(QStringLiteral("MODULO")).Value()},
                     {QStringLiteral("CONTINGENCY"),
                      documentos.FieldByName(QStringLiteral("FDO_CLASE_FACTURA")).Value()}});
            }
            // Returns the cursor to the record it was on before the loop, if the data set still
            // recognises the bookmark.
            if (documentos.BookmarkValid(marca))
                documentos.GotoBookmark(marca);
        }
    } catch (...) {
        // Takes back the connection values, the settings, the till flags and the document modes
        // written so far, then passes the same exception on to the caller.
        tienda.DB().ExecuteImmediate(tienda, QStringLiteral("ROLLBACK TO SAVEPOINT GRABAR_CONFIGURACION_FE"));
        throw;
    }
    // Reached only on success; releasing the savepoint keeps the changes as part of the caller's
    // transaction.
    tienda.DB().ExecuteImmediate(tienda, QStringLiteral("RELEASE SAVEPOINT GRABAR_CONFIGURACION_FE"));
}

// Only builds the text; CargarDocumentosDisponibles adds it to its warnings for a till whose
// return type comes out empty.
QString AvisoTipoNotaCaja(int caja) {
    return QStringLiteral(
               "La caja %1 no admite notas electrónicas: el tipo de sus devoluciones y notas de ajuste "
               "no cabe en 4 caracteres sin confundirse con el de otra caja.")
        .arg(caja);
}

// Rebuilds docs from nothing, with one row per numbering: first the store's, then each till's in
// code order. FDO_CLASE_FACTURA is 0 for normal numberings, 1 for contingency and 2 for tests.
// avisos may be null when the caller wants no warnings. The fields are cleared first so that the
// function can run again on the same data set.
void CargarDocumentosDisponibles(fb::Transaction& tienda, datos::TClientDataSet& docs, QStringList* avisos) {
    docs.Close();
    docs.ClearFields();
    docs.AddField(QStringLiteral("TIPO"), datos::ftString, 4);
    docs.AddField(QStringLiteral("NOMBRE"), datos::ftString, 35);
    docs.AddField(QStringLiteral("MODULO"), datos::ftSmallint);
    docs.AddField(QStringLiteral("CLASE"), datos::ftSmallint);
    docs.AddField(QStringLiteral("CONSECUTIVO"), datos::ftString, 36);
    docs.AddField(QStringLiteral("TAMANO_CONSECUTIVO"), datos::ftSmallint);
    docs.AddField(QStringLiteral("FDO_MODO_TRANSMISION"), datos::ftSmallint);
    docs.AddField(QStringLiteral("FDO_CLASE_FACTURA"), datos::ftSmallint);
    docs.CreateDataSet();

    // One query serves all the rows and only its parameters change. When several active
    // definitions share a key, the one with the lowest FDO_ITEM gives the mode.
    fb::Query modo(tienda.DB(), tienda,
                   QStringLiteral("SELECT FIRST 1 FDO_MODO_TRANSMISION FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = "
                                  ":TIPO AND FDO_MODULO = :MODULO AND FDO_CLASE_FACTURA = :CLASE_FACTURA AND "
                                  "FDO_ACTIVO = 1 ORDER BY FDO_ITEM"));
    // Adds a row with the texts cut to their column widths. The name's cut at 35 characters is
    // harmless to the matching by name, since the longest phrase looked for, "Devolución Doc.Equi.
    // Pruebas Caja", has 33.
    auto agregar = [&](const QString& tipo, const QString& nombre, int modulo, int clase, const QString& consecutivo,
                       int claseFactura) {
        const QString t = tipo.trimmed().left(4);
        QVariant transmision;
        // A numbering without a prefix is still listed, but no definition is looked up for it.
        if (!t.isEmpty()) {
            modo.Close();
            modo.ParamByName(QStringLiteral("TIPO")).SetString(t);
            modo.ParamByName(QStringLiteral("MODULO")).SetInteger(modulo);
            modo.ParamByName(QStringLiteral("CLASE_FACTURA")).SetInteger(claseFactura);
            modo.ExecQuery();
            // The mode stays null when there is no active definition or its mode is NULL;
            // MarcarTransmision skips such rows.
            if (!modo.Eof() && !modo.FieldAt(0).IsNull())
                transmision = modo.FieldAt(0).AsInteger();
        }
        docs.AppendRecord(
            {t, nombre.left(35), modulo, clase, consecutivo.trimmed().left(36), 40, transmision, claseFactura});
    };

    // Only the ALMACEN row with the lowest code is used. It gives four numberings: POS and sales
    // invoices, each in normal and contingency form. An empty table simply adds none.
    fb::Query almacen(tienda.DB(), tienda, QStringLiteral("SELECT FIRST 1 * FROM ALMACEN ORDER BY CODIGO"));
    almacen.ExecQuery();
    if (!almacen.Eof()) {
        auto a = [&almacen](const char* n) { return almacen.FieldByName(QString::fromLatin1(n)).AsString(); };
        agregar(a("PREFIJO_FACTURA"), QStringLiteral("Factura Electrónica POS"), kModuloAdministrador, kClaseFactura,
                a("CONSECUTIVO_FACTURA"), 0);
        agregar(a("PREFIJO_FACTURAD"), QStringLiteral("Factura Electrónica de Venta"), kModuloAdministrador,
                kClaseFactura, a("CONSECUTIVO_FACTURAD"), 0);
        agregar(a("PREFIJO_FACTURA_FE"), QStringLiteral("Contingencia Factura E. POS"), kModuloAdministrador,
                kClaseFactura, a("CONSECUTIVO_FACTURA_FE"), 1);
        agregar(a("PREFIJO_FACTURAD_FE"), QStringLiteral("Contingencia Factura E. de Venta"), kModuloAdministrador,
                kClaseFactura, a("CONSECUTIVO_FACTURAD_FE"), 1);
    }

    // Each till gives two invoice rows and two note rows, plus two more for each test mode it is
    // in. The till number goes at the end of the name, which is why later matching looks for a
    // phrase inside it.
    fb::Query cajas(tienda.DB(), tienda, QStringLiteral("SELECT * FROM CAJA ORDER BY CODIGO"));
    for (cajas.ExecQuery(); !cajas.Eof(); cajas.Next()) {
        auto c = [&cajas](const char* n) { return cajas.FieldByName(QString::fromLatin1(n)).AsString(); };
        const int n = cajas.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        const QString caja = QString::number(n);
        agregar(c("PREFIJO_FACTURA"), QStringLiteral("Factura Electrónica POS Caja ") + caja, kModuloCaja,
                kClaseFactura, c("CONSECUTIVO_FACTURA"), 0);
        agregar(c("PREFIJO_FACTURA_FE"), QStringLiteral("Contingencia Factura E. POS Caja ") + caja, kModuloCaja,
                kClaseFactura, c("CONSECUTIVO_FACTURA_FE"), 1);
        // The type of a till's notes is worked out by TipoNotaCaja and not read from a prefix
        // column. An empty result means the till can't have one: the row is added all the same,
        // with an empty type and a null mode.
        const QString devolucion = TipoNotaCaja(n, kNotaDevolucion);
        // Only the return type is tested, so a till gives at most one warning, whose text covers
        // its adjustment notes as well.
        if (devolucion.isEmpty() && avisos)
            avisos->append(AvisoTipoNotaCaja(n));
        agregar(devolucion, QStringLiteral("Devolución de Factura Caja ") + caja, kModuloCaja, kClaseNota,
                c("CONSECUTIVO_DEVOLUCION"), 0);
        agregar(TipoNotaCaja(n, kNotaAjuste), QStringLiteral("Nota Ajuste Doc.Equivalente Caja ") + caja, kModuloCaja,
                kClaseNota, c("CONSECUTIVO_NOTA_AJUSTE"), 0);
        // Test numberings appear only while the till's flag is "S", and they carry class 2, which
        // keeps their definitions apart from real ones with the same prefix.
        if (c("PRUEBAS_FE").trimmed() == u"S") {
            agregar(c("PRUEBAS_PREF_FACT_FE"), QStringLiteral("Factura de Pruebas Caja ") + caja, kModuloCaja,
                    kClaseFactura, c("PRUEBAS_CONS_INI_FACT_FE"), 2);
            agregar(c("PRUEBAS_PREF_NC_FE"), QStringLiteral("Devolución Pruebas Caja ") + caja, kModuloCaja, kClaseNota,
                    c("PRUEBAS_CONS_INI_NC_FE"), 2);
        }
        if (c("PRUEBAS_FEE").trimmed() == u"S") {
            agregar(c("PRUEBAS_PREF_FACT_FEE"), QStringLiteral("Doc. Equivalente de Pruebas Caja ") + caja, kModuloCaja,
                    kClaseFactura, c("PRUEBAS_CONS_INI_FACT_FEE"), 2);
            agregar(c("PRUEBAS_PREF_NC_FEE"), QStringLiteral("Devolución Doc.Equi. Pruebas Caja ") + caja, kModuloCaja,
                    kClaseNota, c("PRUEBAS_CONS_INI_NC_FEE"), 2);
        }
    }
    // Leaves the cursor on the first row, since appending moved it to the last.
    docs.First();
}

// Sets the mode on the rows that already have one and leaves the cursor on the first. It changes
// only the data set; the database gets the modes when GrabarConfiguracion walks it.
void MarcarTransmision(datos::TDataSet& docs, int modo) {
    if (!docs.Active())
        return;
    for (docs.First(); !docs.Eof(); docs.Next()) {
        auto& campo = docs.FieldByName(QStringLiteral("FDO_MODO_TRANSMISION"));
        // A null mode marks a row without a mode from an active definition, so there is nothing to
        // switch.
        if (campo.IsNull())
            continue;
        docs.Edit();
        campo.SetAsInteger(modo);
        docs.Post();
    }
    docs.First();
}

// Turns a name of the document list into a type from 1 to 6, or 0 when unknown. The store's sales
// names are compared whole; the others by a phrase, because tills add their number: "Factura
// Electrónica POS Caja 3" gives 2. Contingency names say "Factura E.", so they don't match the
// "Factura Electrónica" phrases. Rewording a name in CargarDocumentosDisponibles means changing it
// here too.
int TipoDefinicionFactura(const QString& nombre) {
    if (nombre == u"Factura Electrónica de Venta")
        return 1;
    if (nombre.contains(u"Factura Electrónica POS"))
        return 2;
    if (nombre == u"Contingencia Factura E. de Venta")
        return 3;
    if (nombre.contains(u"Contingencia Factura E. POS"))
        return 4;
    if (nombre.contains(u"Factura de Pruebas Caja"))
        return 5;
    if (nombre.contains(u"Doc. Equivalente de Pruebas Caja"))
        return 6;
    return 0;
}

// The same matching for notes, with a numbering of its own from 1 to 4: odd types are returns of
// invoices, even ones belong to equivalent documents, and 3 and 4 are the test versions.
int TipoDefinicionNota(const QString& nombre) {
    if (nombre.contains(u"Devolución de Factura Caja"))
        return 1;
    if (nombre.contains(u"Nota Ajuste Doc.Equivalente Caja"))
        return 2;
    if (nombre.contains(u"Devolución Pruebas Caja"))
        return 3;
    if (nombre.contains(u"Devolución Doc.Equi. Pruebas Caja"))
        return 4;
    return 0;
}

// Expects the types of TipoDefinicionFactura: 3 and 4 are contingency, 5 and 6 tests, the rest
// normal. Note types don't fit here, as their 3 is a test return, which DefectosDefinicion puts in
// class 2.
int ClaseFacturaDeTipo(int tipo) {
    if (tipo == 3 || tipo == 4)
        return 1;
    if (tipo == 5 || tipo == 6)
        return 2;
    return 0;
}

// Lists the DIAN codes that can be chosen for a type, with their descriptions. nota decides which
// numbering tipo belongs to: 2 is an adjustment note when true and a POS invoice when false. An
// unknown type gives an empty list.
QList<std::pair<QString, QString>> EstandaresDian(bool nota, int tipo) {
    const std::pair<QString, QString> factura{QStringLiteral("01"), QStringLiteral("Factura electrónica de venta")};
    const std::pair<QString, QString> pos{QStringLiteral("20"), QStringLiteral("D.E.E.T.M.R. Sistema P.O.S.")};
    if (nota) {
        if (tipo == 1 || tipo == 3)
            return {{QStringLiteral("02"), QStringLiteral("Devolución de factura Nota Crédito")}};
        if (tipo == 2 || tipo == 4)
            return {{QStringLiteral("94"), QStringLiteral("Nota de Ajuste de tipo crédito al Documento Equivalente")}};
        return {};
    }
    // Normal invoices, sales or POS, share the same four choices; contingency and test types have
    // a single one. The codes proposed by DefectosDefinicion, such as "20" for POS, are all among
    // them.
    switch (tipo) {
    case 1:
    case 2:
        return {factura,
                {QStringLiteral("04"), QStringLiteral("Factura por Contingencia DIAN")},
                pos,
                {QStringLiteral("08"), QStringLiteral("Contingencia por parte DIAN")}};
    case 3: return {{QStringLiteral("03"), QStringLiteral("Factura por Contingencia Facturador")}};
    case 4: return {{QStringLiteral("07"), QStringLiteral("Contingencia Por parte del emisor")}};
    case 5: return {factura};
    case 6: return {pos};
    default: return {};
    }
}

// Derives a new definition's starting values from the kind of document and its listed name. For
// example, "Contingencia Factura E. POS Caja 2" gives class 1 and standard "07", and "Devolución
// Pruebas Caja 2" gives class 2 and "02". A name that matches no phrase leaves Estandar empty, and
// a normal document keeps the structure's initial ClaseFactura.
TDefectosDefinicion DefectosDefinicion(int clase, const QString& nombre) {
    TDefectosDefinicion d;
    if (clase == kClaseFactura) {
        if (nombre.contains(u"Contingencia")) {
            d.Clase = kDefContingencia;
            d.ClaseFactura = 1;
            if (nombre == u"Contingencia Factura E. de Venta")
                d.Estandar = QStringLiteral("03");
            else if (nombre.contains(u"Contingencia Factura E. POS"))
                d.Estandar = QStringLiteral("07");
        } else if (nombre.contains(u"Pruebas")) {
            d.Clase = kDefFacturaElectronica;
            d.ClaseFactura = 2;
            if (nombre.contains(u"Factura de Pruebas Caja"))
                d.Estandar = QStringLiteral("01");
            else if (nombre.contains(u"Doc. Equivalente de Pruebas Caja"))
                d.Estandar = QStringLiteral("20");
        } else {
            d.Clase = kDefFacturaElectronica;
            if (nombre == u"Factura Electrónica de Venta")
                d.Estandar = QStringLiteral("01");
            else if (nombre.contains(u"Factura Electrónica POS"))
                d.Estandar = QStringLiteral("20");
        }
    } else if (clase == kClaseNota) {
        d.Clase = kDefNotaCredito;
        if (nombre.contains(u"Pruebas")) {
            d.ClaseFactura = 2;
            if (nombre.contains(u"Devolución Pruebas Caja"))
                d.Estandar = QStringLiteral("02");
            else if (nombre.contains(u"Devolución Doc.Equi. Pruebas Caja"))
                d.Estandar = QStringLiteral("94");
        } else if (nombre.contains(u"Devolución de Factura Caja")) {
            d.Estandar = QStringLiteral("02");
        } else if (nombre.contains(u"Nota Ajuste Doc.Equivalente Caja")) {
            d.Estandar = QStringLiteral("94");
        }
    }
    return d;
}

// Fills the current record of definicion without posting it, so the caller must have it in an
// insert or edit state and post it afterwards.
void IniciarDefinicion(fb::Transaction& tienda, datos::TDataSet& definicion, const QString& tipo, int modulo, int clase,
                       const QString& nombre, const QDate& hoy) {
    const TDefectosDefinicion d = DefectosDefinicion(clase, nombre);
    // Items are numbered by type and invoice class across all modules, because the query has no
    // module condition. If the highest is 3, the new definition gets 4.
    const int item = fb::Contar(tienda,
                                QStringLiteral("select max(fdo_item) qt from fel_documentos where fdo_tipo_doc = "
                                               ":type AND FDO_CLASE_FACTURA =:CONTINGENCY"),
                                {{QStringLiteral("TYPE"), tipo}, {QStringLiteral("CONTINGENCY"), d.ClaseFactura}});
    auto campo = [&definicion](const char* n) -> datos::TField& {
        return definicion.FieldByName(QString::fromLatin1(n));
    };
    campo("FDO_TIPO_DOC").SetAsString(tipo);
    campo("FDO_ITEM").SetAsInteger(item + 1);
    campo("FDO_ACTIVO").SetAsInteger(1);
    campo("FDO_MODULO").SetAsInteger(modulo);
    campo("FDO_MODO_TRANSMISION").SetAsInteger(1);
    campo("FDO_PREFIJO").SetAsString(tipo);
    campo("FDO_CLASE").SetAsInteger(d.Clase);
    campo("FDO_CLASE_FACTURA").SetAsInteger(d.ClaseFactura);
    // An unknown standard is left null, so that the user's choice is visibly missing.
    if (d.Estandar.isEmpty())
        campo("FDO_ESTANDAR_DIAN").Clear();
    else
        campo("FDO_ESTANDAR_DIAN").SetAsString(d.Estandar);
    // Invoices start with a validity of one day, hoy, at both ends; for notes the two date fields
    // are not touched.
    if (clase == kClaseFactura) {
        campo("FDO_FECHA_INI").SetAsInteger(DiaPeriodo(hoy));
        campo("FDO_FECHA_FIN").SetAsInteger(DiaPeriodo(hoy));
    }
}

// Counts the active definitions under the same type, module and invoice class that
// DesactivarDefiniciones works on, so a caller can tell whether there is anything to switch off.
int DefinicionesActivas(fb::Transaction& tienda, const QString& tipo, int modulo, int claseFactura) {
    return fb::Contar(tienda,
                      QStringLiteral("select count(*) qt from fel_documentos where fdo_tipo_doc =:doc AND "
                                     "FDO_MODULO =:MODULE AND FDO_CLASE_FACTURA =:CONTINGENCY and fdo_activo = 1"),
                      {{QStringLiteral("DOC"), tipo},
                       {QStringLiteral("MODULE"), modulo},
                       {QStringLiteral("CONTINGENCY"), claseFactura}});
}

// Switches off every definition of the key, with no exception for one just created. A definition
// meant to stay active must be stored with FDO_ACTIVO 1 after this call.
void DesactivarDefiniciones(fb::Transaction& tienda, const QString& tipo, int modulo, int claseFactura) {
    fb::Ejecutar(tienda,
                 QStringLiteral("update fel_documentos set fdo_activo = 0 where fdo_tipo_doc = :type AND FDO_MODULO "
                                "=:MODULE AND FDO_CLASE_FACTURA =:CONTINGENCY"),
                 {{QStringLiteral("TYPE"), tipo},
                  {QStringLiteral("MODULE"), modulo},
                  {QStringLiteral("CONTINGENCY"), claseFactura}});
}

}  // namespace fel
