/*
 * Holds the main menu's data work, apart from its window. Cargar reads one user's rights into
 * memory; FiltrarModulo then asks ListaModulo for the option numbers of a module button, which
 * walks the rights tree through Descendientes, and returns the matching rows. BuscarOpcion takes
 * an option number to its row in a fixed table, which names the form class and how it is to be
 * shown. The remaining functions work straight on the database: two reads for the main window, the
 * data repairs and the generator adjustment, of which the last two open and commit transactions of
 * their own while the reads use the caller's.
 */
#include "backoffice/core/MenuPrincipal.h"

#include "backoffice/core/UntPsDmglobal.h"

#include <algorithm>

// Stays 0 until an option is opened; no row of TablaOpciones has that number. Whoever opens a
// screen has to set it before making the form, because a form class shared by several options has
// nothing else here to tell them apart.
int OpcionSeleccionada = 0;

// The grouping works from the button's number only: 2200 gives 2200 and 3200, but 3200 given as
// the argument falls to the default and gives itself alone. ListaModulo only asks whether a number
// is contained, so the order inside each list has no effect there.
QList<int> ModulosDeBoton(int modulo) {
    switch (modulo) {
    case kModuloClientes: return {2200, 3200};
    case kModuloHerramientas: return {5200, 4200, 6200, 7200};
    default: return {modulo};
    }
}

// The option need not lie under the button's own number: 4231 belongs with the 4200 group, which
// ModulosDeBoton shows under 5200. 1206 has no row in TablaOpciones, so BuscarOpcion gives null
// for it, while 231, 2201 and 4231 each have a screen. A change to the groups in ModulosDeBoton
// has to be checked against these numbers.
int PrimeraOpcionModulo(int modulo) {
    switch (modulo) {
    case kModuloConsultas: return 231;
    case kModuloProductos: return 1206;
    case kModuloClientes: return 2201;
    case kModuloHerramientas: return 4231;
    default: return 0;
    }
}

// Replaces the whole list. The old rows are cleared before the query runs, so after an fb::Error
// the menu does not go on showing the rights of an earlier load.
void TMenuUsuario::Cargar(fb::Transaction& tr, int usuario) {
    filas_.clear();
    // The join uses both the option and its parent, since the same option number may stand under
    // different parents. As a LEFT JOIN it also keeps a right that has no MENUPRINCIPAL row. The
    // ORDER BY sets the order of filas_, which FiltrarModulo passes on unchanged.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT U.NUMERO_OPCION, U.OPCION_PADRE, M.NOMBRE_OPCION, M.IMAGEN FROM MENUUSR U "
                               "LEFT JOIN MENUPRINCIPAL M ON M.NUMERO_OPCION = U.NUMERO_OPCION "
                               "AND M.OPCION_PADRE = U.OPCION_PADRE "
                               "WHERE U.USUARIO = :USUARIO ORDER BY U.NUMERO_OPCION, U.OPCION_PADRE"));
    q.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
    q.ExecQuery();
    while (!q.Eof()) {
        TOpcionMenu f;
        f.Opcion = q.FieldAt(0).AsInteger();
        f.Padre = q.FieldAt(1).AsInteger();
        f.NombreOpcion = q.FieldAt(2).AsString().trimmed();
        // IMAGEN is null when the join found no menu row, and then counts as 0, which is neither
        // the group picture 32 nor the option picture 33.
        f.Imagen = q.FieldAt(3).IsNull() ? 0 : q.FieldAt(3).AsInteger();
        filas_.append(f);
        q.Next();
    }
}

// Appends everything below padre to lista, children before their parent, and leaves padre itself
// to the caller. With 1206 under 1200 and 1231 under 1206, a call for 1200 appends 1231 and then
// 1206. camino holds the ancestors of the current node, lista the result gathered so far over all
// calls.
void TMenuUsuario::Descendientes(int padre, QList<int>& lista, QList<int>& camino) const {
    // A row that is its own ancestor would never end the walk.
    if (camino.contains(padre))
        return;
    // padre is on the path only while its own children are walked. The removal at the end lets
    // another branch pass through the same option again, so only true cycles are cut, not options
    // with two parents.
    camino.append(padre);
    // Testing the child here as well as on entry matters: the entry test would end the recursion,
    // but the append after it would still list an ancestor as its own descendant.
    for (const TOpcionMenu& f : filas_)
        if (f.Padre == padre && !camino.contains(f.Opcion)) {
            Descendientes(f.Opcion, lista, camino);
            // An option reached through two parents is walked twice and listed once, at the place
            // where it was first met.
            if (!lista.contains(f.Opcion))
                lista.append(f.Opcion);
        }
    camino.removeLast();
}

// Starts a walk from each row that is a module number itself or hangs directly from one. The test
// on the parent lets a user who has a right to 2201 under 2200, but no row for 2200 itself, still
// see it.
QList<int> TMenuUsuario::ListaModulo(int modulo) const {
    const QList<int> modulos = ModulosDeBoton(modulo);
    QList<int> lista;
    for (const TOpcionMenu& f : filas_) {
        if (!modulos.contains(f.Opcion) && !modulos.contains(f.Padre))
            continue;
        // Each starting row gets a fresh path, while lista is shared by all of them. If 1200 was
        // walked first, its descendants are already listed when 1206 starts a walk of its own, and
        // the contains tests keep them from being added again.
        QList<int> camino;
        Descendientes(f.Opcion, lista, camino);
        if (!lista.contains(f.Opcion))
            lista.append(f.Opcion);
    }
    return lista;
}

// Goes over filas_ and not over the list of numbers, so the rows come out in option order and not
// in the depth-first order of ListaModulo. For kOpcionInexistente the module list is just 100000,
// no row matches it, and the result is empty.
QList<TOpcionMenu> TMenuUsuario::FiltrarModulo(int modulo) const {
    const QList<int> lista = ListaModulo(modulo);
    QList<TOpcionMenu> filtradas;
    for (const TOpcionMenu& f : filas_)
        if (lista.contains(f.Opcion) || lista.contains(f.Padre))
            filtradas.append(f);
    return filtradas;
}

// ---- The dispatcher's table --------------------------------------------------

const std::vector<TOpcionPantalla>& TablaOpciones() {
    // option, form class, modal, needs products, frame maximised first, part
    static const std::vector<TOpcionPantalla> tabla = {
        {231, "TFrmPsConModalidadPago", false, false, false, 11},
        {232, "TFrmPsVeConsultaTransacciones", false, false, false, 11},
        {233, "TFrmPsConTotalVentasNueva", false, false, false, 11},
        {234, "TFrmPsConVentasConceptos", false, false, false, 11},
        {235, "TFrmPsConVentasPorClasificacion", false, false, false, 11},
        {236, "TFrmPsResumenNegocio", false, false, false, 11},
        {237, "TFrmPsControlCheques", false, false, false, 11},
        {238, "TFrmPsConPreciosExistencias", false, false, false, 11},
        {239, "TFrmPsConsultaControlEntregas", false, false, false, 11},
        {240, "TFrmPsConsultaCotizaciones", false, false, false, 11},
        {351, "TFrmPsReportes", false, false, false, 11},
        {352, "TFrmPsReportes", false, false, false, 11},
        {353, "TFrmPsReportes", false, false, false, 11},
        {354, "TFrmPsReportes", false, false, false, 11},
        {355, "TFrmPsReportes", false, false, false, 11},
        {356, "TFrmPsReportes", false, false, false, 11},
        {1231, "TFrmPsCartillaProductos", false, false, false, 9},
        {1232, "TFrmPsCartillaServicios", false, false, false, 9},
        {1233, "TFrmPsCartillaUnidades", false, false, false, 9},
        {1234, "TFrmPsCartillaClasificacion", false, false, false, 9},
        {1235, "TFrmPsEstructuraClasificacion", false, false, false, 9},
        {1236, "TFrmPsCartillaPromociones", false, false, false, 9},
        {1237, "TFrmPsInConsultaGlobal", false, false, false, 11},
        {1238, "TFrmPsInConsultaMovimiento", false, false, false, 11},
        {1239, "TFrmPsInConsultaTopes", false, true, false, 11},
        {1240, "TFrmPsConsultaExistenciasCantidadComprometida", false, false, false, 11},
        {1241, "TFrmPsMantenimientoPrecioArticulos", false, false, false, 9},
        {1242, "TFrmPsMantenimientoPrecioServicios", false, false, false, 9},
        {1243, "TFrmPsBorrarAnular", false, false, false, 10},
        {1244, "TFrmPsReimprimir", false, false, false, 10},
        {1245, "TFrmPsReafectacion", true, false, false, 10},
        {1247, "TFrmPsAuditoriaDocInventario", false, false, false, 10},
        {1248, "TFrmPsAuditoriaExistencias", false, false, false, 10},
        {1249, "TFrmPsReportes", false, false, false, 11},
        {1250, "TFrmPsTiquetesProductos", false, false, false, 10},
        {1251, "TFrmPsReportes", false, false, false, 11},
        {1252, "TFrmPsReportes", false, true, false, 11},
        {1253, "TFrmPsReportes", false, false, false, 11},
        {1254, "TFrmPsImportacionClasificacion", false, false, false, 12},
        {1255, "TFrmPsImportacionProductos", false, false, false, 12},
        {1256, "TFrmPsImportacionServicios", false, false, false, 12},
        {1257, "TFrmPsImportacionEntradas", false, false, false, 10},
        {1258, "TFrmPsImportacionAjusteFisico", false, false, false, 10},
        {1259, "TFrmPsImportacionAjusteFisicoAutomatica", false, false, false, 10},
        {1260, "TFrmPsImportacionAjusteFisicoXCodBarras", false, false, false, 10},
        {1261, "TFrmPsExportacionClasificacion", false, false, false, 12},
        {1262, "TFrmPsExportacionProductos", false, false, false, 12},
        {1263, "TFrmPsExportacionServicios", false, false, false, 12},
        {1264, "TFrmPsExportacionMovInventario", false, false, false, 12},
        {1265, "TFrmPsExportacionMovVentas", false, false, false, 12},
        {1266, "TFrmPsCapturaDocumentos", false, true, false, 10},
        {1267, "TFrmPsCapturaDocumentos", false, true, false, 10},
        {1268, "TFrmPsCapturaDocumentosAjusteFisico", false, true, false, 10},
        {1269, "TFrmPsCapturaDocumentosAjusteCosto", false, true, false, 10},
        {1271, "TFrmPsCapturaDocumentosSalidaTraslado", false, true, false, 10},
        {1272, "TFrmPsImportacionEntradaTraslado", false, true, false, 12},
        {1273, "TFrmPsClasificacionTopeUVT", false, true, false, 12},
        {1274, "TFrmPsFechaValorUVT", false, true, false, 12},
        {2201, "TFrmPsCartillaClientes", false, false, false, 9},
        {2202, "TFrmPsExportacionClientes", false, false, false, 12},
        {2203, "TFrmPsImportacionClientes", false, false, false, 12},
        {2231, "TFrmPsClienteCartera", false, false, false, 11},
        {2232, "TFrmPsConsultaEstadoCartera", false, false, false, 11},
        {2233, "TFrmPsEntradaAbonoCuaderno", false, false, false, 11},
        {2234, "TFrmPsConCuaderno", false, false, false, 11},
        {3231, "TFrmPsCartillaProveedores", false, false, false, 9},
        {3232, "TFrmPsEntradaAbonoCuadernoP", false, false, false, 11},
        {3233, "TFrmPsConCuadernoProv", false, false, false, 11},
        {4231, "TFrmPsCartillaAlmacenes", false, false, false, 9},
        {4232, "TFrmPsCartillaCajas", false, false, false, 9},
        {4234, "TFrmPsCartillaTurnos", false, false, false, 9},
        {4235, "TFrmPsCartillaDocumentos", false, false, false, 9},
        {4236, "TFrmPsCartillaDirectorio", false, false, false, 9},
        {4237, "TFrmPsCartillaEntidades", false, false, false, 9},
        {4238, "TFrmPsCartillaConceptos", false, false, false, 12},
        {4241, "TFrmPsCartillaUsuarios", false, false, false, 9},
        {4242, "TFrmPsExportacionUsuarios", false, false, false, 12},
        {4243, "TFrmPsImportacionUsuarios", false, false, false, 12},
        {5231, "TFrmPsExportacionMovContabilidad", false, false, false, 12},
        {5232, "TFrmPsExportacionMovInvContabilidad", false, false, false, 12},
        {5233, "TFrmPsExportacionMovCliContabilidad", false, false, false, 12},
        {5234, "TFrmPsExportacionMovDetContabilidad", false, false, false, 12},
        {5235, "TFrmPsSinCajaAdmin", false, false, false, 12},
        {5236, "TFrmPsSinCajaAdminArchivos", false, false, false, 12},
        {5237, "TFrmPsEntradaArqueoCaja", false, false, false, 11},
        {5238, "TFrmPsEntradaConfiguracionPantalla", false, false, false, 9},
        {5239, "TFrmPsConfiguraTeclas", false, false, false, 9},
        {5240, "TFrmPsProgramacionTurnos", false, false, false, 9},
        {5241, "TFrmEditorFormas", false, false, true, 5},
        {5242, "TFrmCreaFormatoVariables", false, false, false, 9},
        {5243, "TFrmPsCartillaImpuestos", false, false, false, 12},
        {5244, "TFrmPsCodigoBarrasCompuesto", false, false, false, 10},
        {5245, "TFrmPsManFacturasEspera", false, false, false, 11},
        {5246, "TFrmMailParametros", true, false, false, 10},
        {5247, "TFrmPsListaConceptos", false, false, false, 11},
        {5248, "TFrmPsReglasDescuento", false, false, false, 9},
        {5249, "TFrmPsCreaBaseTransferencia", false, false, false, 12},
        {5250, "TFrmPsCreaBaseMovimiento", false, false, false, 12},
        {5251, "TFrmPsCreaBaseMovimientoCartillas", false, false, false, 12},
        {6201, "TFrmEInvoicingConfig", false, false, false, 13},
        {6202, "TFrmEInvoicingSend", false, false, false, 13},
        {6203, "TFrmEInvoicingScreenReport", false, false, false, 13},
        {6204, "TFrmEInvoicingContactData", false, false, false, 13},
        {6205, "TFrmPsEInvoicingCatalog", false, false, false, 13},
        {7201, "TFrmPsRevisarAjustarCartera", false, false, false, 11},
    };
    // The table is built at the first call and lives until the program ends, never changing, so
    // references and pointers into it stay valid.
    return tabla;
}

// Searches from the top, so the first row with a number would win if one were entered twice. 351
// gives the row of TFrmPsReportes in part 11; 1200, a group, gives null, which the caller has to
// test. The pointer leads into the static table and must not be deleted.
const TOpcionPantalla* BuscarOpcion(int opcion) {
    const auto& t = TablaOpciones();
    const auto it = std::find_if(t.begin(), t.end(), [opcion](const TOpcionPantalla& o) { return o.Opcion == opcion; });
    return it == t.end() ? nullptr : &*it;
}

TDatosAlmacenPrincipal LeerAlmacenPrincipal(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FIRST 1 DESCRIPCION, IDENTIFICACION, VERIFICACION, RUTA_BACKUP FROM ALMACEN"));
    q.ExecQuery();
    TDatosAlmacenPrincipal d;
    // With an empty ALMACEN table no field is read and d goes back with its three texts empty, so
    // the caller gets no error to tell it.
    if (!q.Eof()) {
        d.Descripcion = q.FieldAt(0).AsString().trimmed();
        // The number and its verification digit are stored in two columns; NitCompleto makes the
        // one text for the label.
        d.Nit = NitCompleto(q.FieldAt(1).AsString(), q.FieldAt(2).AsString());
        d.RutaBackup = q.FieldAt(3).AsString().trimmed();
    }
    return d;
}

bool HayProductos(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT COUNT(*) FROM PRODUCTO"));
    q.ExecQuery();
    // COUNT(*) without grouping gives one row even for an empty table, so no Eof test is needed
    // before the field is read.
    return q.FieldAt(0).AsInteger() > 0;
}

// Runs before each option opens, so every statement selects only rows that still need the change
// and costs little once the data is right. A RESUMEND line of class 'E' with quantity 3 and value
// -500 is picked for its quantity and becomes -3 and -500; the next run passes it by.
int RepararDatosOpcion(fb::Database& db) {
    static const char* const reparaciones[] = {
        // Lines of class 'E' are lines of negative quantity: both columns
        // become minus their absolute value, so a line already negative in
        // one column keeps it and a second run changes nothing.
        "UPDATE RESUMEND R SET R.CANTIDAD = -ABS(R.CANTIDAD), R.VR_TOTAL = -ABS(R.VR_TOTAL) "
        "WHERE R.CLASE_MOVIMIENTO = 'E' AND ((R.CANTIDAD > 0) OR (R.VR_TOTAL > 0))",
        "UPDATE SALDOS_INVENTARIO S SET S.SALDO_INICIAL = 0 WHERE S.SALDO_INICIAL IS NULL",
        "UPDATE SALDOS_INVENTARIO S SET S.COSTO_INICIAL = 0 WHERE S.COSTO_INICIAL IS NULL",
    };
    int hechas = 0;
    for (const char* sql : reparaciones) {
        try {
            // The transaction is made inside the try and inside the loop: a failure undoes its own
            // statement only, and the repairs committed before it stay.
            fb::Transaction tr(db);
            tr.StartTransaction();
            db.ExecuteImmediate(tr, QString::fromLatin1(sql));
            tr.Commit();
            // Counted after the commit, so a statement that ran but could not be committed is not
            // included. A statement added to the list also changes the number that means all were
            // done, now 3.
            ++hechas;
        } catch (const plataforma::Error&) {
            // The guard has rolled it back; the screen opens all the same.
            break;
        }
    }
    return hechas;
}

bool AjustarGeneradorFormatos(fb::Database& db, int cambio) {
    // Any other change number leaves before a transaction is opened.
    if (cambio != kCambioGeneradorFormatos)
        return false;
    fb::Transaction tr(db);
    tr.StartTransaction();
    fb::Query q(db, tr, QStringLiteral("SELECT MAX(F.CODIGO) + 1 FROM FORMATOS F"));
    q.ExecQuery();
    // MAX over an empty table still gives one row, holding null, and null plus 1 is null. Leaving
    // here commits nothing; the transaction object ends with the function.
    if (q.FieldAt(0).IsNull())
        return false;
    // With layouts 1, 2 and 7 this is 8. The generator then holds 8 itself, so the next GEN_ID
    // with step 1 gives 9. Read as 64 bits so that the value is not cut to an int.
    const qint64 siguiente = q.FieldAt(0).AsInt64();
    q.Close();
    // A number read from the database, not text from outside.
    db.ExecuteImmediate(tr, QStringLiteral("SET GENERATOR GEN_FORMATOS TO ") + QString::number(siguiente));
    tr.Commit();
    return true;
}
