/*
 * Lists the users and edits one of them together with two side tables: the refund limit per
 * payment means (USUARIOXMODALIDAD_PAGO) and the menu rights (MENUUSR, read and marked through
 * PERMISOS_USUARIO). Deleting first checks shifts, sales and configuration, and the side rows are
 * removed with the user. The detail holds limits and rights in two in-memory datasets, topes_ and
 * qryMenu_, filled by LlenarTopes and AbrirMenu. A new user's row must be stored, still
 * uncommitted, before its limits, and the side tables are written in the list's transaction. User
 * 1 cannot be deleted, nor its role or rights edited.
 */
#include "backoffice/catalogs/UntPsCartillaUsuarios.h"

#include "backoffice/catalogs/PermisosUsuario.h"
#include "common/FncQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "ui_UntPsDetalleCartillaUsuarios.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// Binds a combo that stores an entry of valores and shows the entry of textos at the same index,
// so both lists need the same length and order. Binding comes last, when the lists that turn a
// stored value into its text are in place.
void ListaFija(datos::TcxMaDBComboBox* combo, TTablaBD& t, const QString& campo, const QStringList& valores,
               const QStringList& textos) {
    combo->Properties().SetItems(valores);
    combo->Properties().SetItemsLista(textos);
    combo->SetDataBinding(&t, campo);
}

// Returns the variant and not an int, so that a row without a code stays null; AbrirMenu relies on
// that to skip its query.
QVariant CodigoDe(TTablaBD& t) { return t.FieldByName(QStringLiteral("CODIGO")).Value(); }

QVariant SiguienteCodigoUsuario(TTablaBD& t) {
    // One past the highest code: 1, 2 and 7 give 8, so gaps are not reused. COALESCE turns the
    // null MAX of an empty table into 0, which gives 1.
    return fb::Valor(t.Transaccion(), QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM USUARIO"));
}

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaUsuarios::TFrmPsCartillaUsuarios(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Usuario, QStringLiteral("Directorio"), QStringLiteral("Cartilla de usuarios"),
                     padre) {
    // The rights are edited through PERMISOS_USUARIO: a store that lost it
    // gets it back; one that cannot says why instead of an empty rights tab.
    try {
        // A failure is reported and goes no further, so the list of users still opens without the
        // view.
        usuarios::AsegurarVistaPermisos(Datos().Transaccion());
    } catch (const plataforma::Error& e) {
        MensajeDlg(kVistaPermisosFallida.arg(e.Mensaje()), {}, mtError, mbOK);
    }
    // Comes before the connection below because Qt gives a view a new selection model when its
    // model is set, and a connection to an earlier one would no longer follow the cursor.
    Iniciar();
    // "Borrar" follows the row under the cursor (user 1 is never offered),
    // so its shortcut does too.
    if (Grilla()->selectionModel())
        connect(Grilla()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TFrmPsCartillaUsuarios::PumDetallePopup);
}

std::vector<datos::TColumna> TFrmPsCartillaUsuarios::Columnas() {
    return {Columna(QStringLiteral("USUARIO"), QStringLiteral("NOMBRE DE USUARIO"), 220),
            Columna(QStringLiteral("CARGO"), QStringLiteral("CARGO"), 160)};
}

void TFrmPsCartillaUsuarios::PrepararTabla() {
    // The detail fills its city combo from this table. It is opened only when inactive, since the
    // table belongs to the shared data and may already be in use.
    TTablaBD& ciudades = Datos().Tabla(TTablaGlobal::Ciudad);
    if (!ciudades.Active())
        ciudades.Open();
}

bool TFrmPsCartillaUsuarios::BorrarHabilitado() {
    // Without a current row Qt gives -1, and "Borrar" is then left enabled; PuedeBorrar still
    // refuses user 1. The code is read by the grid's row number, so the answer does not depend on
    // the record the table stands on.
    const int fila = Grilla()->currentIndex().row();
    if (fila < 0 || fila >= Tabla().RecordCount())
        return true;
    return Tabla().ValorRegistro(fila, Tabla().IndiceCampo(QStringLiteral("CODIGO"))).toInt() != 1;
}

bool TFrmPsCartillaUsuarios::PuedeBorrar() {
    TTablaBD& t = Tabla();
    // Second guard for user 1, for a deletion that does not pass through the disabled command; it
    // refuses without a message.
    if (CodigoDe(t).toInt() == 1)
        return false;
    const QVariantMap usuario = {{QStringLiteral("USUARIO"), CodigoDe(t)}};
    const int turnos =
        fb::Valor(t.Transaccion(),
                  QStringLiteral("SELECT COUNT(*) REGISTROS FROM CAJAXUSUARIOXTURNO WHERE USUARIO = :USUARIO"), usuario)
            .toInt();
    // The sales lines: a seller's in the seller column, the others' in the
    // cashier column; any other role counts none.
    const QString cargo = t.FieldByName(QStringLiteral("CARGO")).AsString().trimmed();
    // Stays empty for a role outside the two branches, and the sales query is then skipped.
    // "Subadministrador" is accepted here although the detail's role list does not offer it, so
    // rows that carry it still have their sales counted.
    QString columna;
    if (cargo == QLatin1String("Vendedor"))
        columna = QStringLiteral("VENDEDOR");
    else if (cargo == QLatin1String("Cajero") || cargo == kCargoAdministrador ||
             cargo == QLatin1String("Subadministrador"))
        columna = QStringLiteral("USUARIO");
    // The column name is spliced in because it cannot be a parameter; it comes only from the two
    // literals above. For a seller with code 5 the condition becomes VENDEDOR = 5.
    const int ventas =
        columna.isEmpty()
            ? 0
            : fb::Valor(t.Transaccion(),
                        QStringLiteral("SELECT COUNT(*) REGISTROS FROM RESUMEND WHERE %1 = :USUARIO").arg(columna),
                        usuario)
                  .toInt();
    // One message is chosen, the combined one first: 3 shifts and 0 sales give kUsuarioTurno. The
    // configuration is queried only when both counts are 0.
    QString mensaje;
    if (turnos > 0 && ventas > 0)
        mensaje = kUsuarioTurnoYMovimiento;
    else if (turnos > 0)
        mensaje = kUsuarioTurno;
    else if (ventas > 0)
        mensaje = kUsuarioMovimiento;
    else if (fb::Valor(t.Transaccion(),
                       QStringLiteral("SELECT COUNT(*) REGISTROS FROM CONFIGURACION WHERE USUARIO =:USUARIO"), usuario)
                 .toInt() > 0)
        mensaje = kUsuarioConfiguracion;
    if (mensaje.isEmpty())
        return true;
    MensajeDlg(mensaje, {}, mtError, mbOK);
    return false;
}

void TFrmPsCartillaUsuarios::BorrarDependientes() {
    // Its rights and change limits go with the user: a later user given the
    // same code starts without them.
    for (const char* tabla : {"MENUUSR", "USUARIOXMODALIDAD_PAGO"}) {
        // Runs in the list's transaction, so these deletions are kept or undone together with the
        // user's. The code comes from the current row, so the table must still stand on the user
        // being deleted.
        fb::Query q(Datos().Base(), Datos().Transaccion(),
                    QStringLiteral("DELETE FROM %1 WHERE USUARIO = :USUARIO").arg(QLatin1String(tabla)));
        q.ParamByName(QStringLiteral("USUARIO")) = CodigoDe(Tabla());
        q.ExecQuery();
    }
}

TFrmPsDetalleCartilla* TFrmPsCartillaUsuarios::CrearDetalle() { return new TFrmPsDetalleCartillaUsuarios(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaUsuarios::TFrmPsDetalleCartillaUsuarios(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaUsuarios>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtCodigo, "CODIGO"},
        {u.EdtIdentificacion, "IDENTIFICACION"},
        {u.EdtUsuario, "USUARIO"},
        {u.EdtClave, "CLAVE"},
        {u.EdtNombres, "NOMBRES"},
        {u.EdtApellidos, "APELLIDOS"},
        {u.EdtDireccion, "DIRECCION"},
        {u.EdtTelefonos, "TELEFONOS"},
        {u.EdtEmail, "EMAIL"},
        {u.EdtCodigoBarras, "CODIGO_BARRAS"},
        {u.EdtMontoInicialTurno, "MONTO_INICIAL_TURNO"},
        {u.EdtTopeDevolucion, "TOPE_DEVOLUCION"},
        {u.EdtDisminuirPrecio, "DISMINUIR_PRECIO"},
        {u.EdtIncrementarPrecio, "INCREMENTAR_PRECIO"},
        {u.EdtTopemaxDtotran, "TOPEMAX_DTOTRAN"},
        {u.EdtTopemaxDtototal, "TOPEMAX_DTOTOTAL"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));

    ListaFija(u.CmbClase, t, QStringLiteral("CLASE"),
              {QStringLiteral("R"), QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("X"),
               QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("O")},
              {QStringLiteral("Registro civil"), QStringLiteral("Tarjeta de identidad"),
               QStringLiteral("Cédula de ciudadanía"), QStringLiteral("Tarjeta de extranjería"),
               QStringLiteral("Cédula de extranjería"), QStringLiteral("NIT"), QStringLiteral("Pasaporte"),
               QStringLiteral("Documento de identificación extranjero"), QStringLiteral("NIT de otro país"),
               QStringLiteral("Otro")});
    ListaFija(u.CmbSexo, t, QStringLiteral("SEXO"), {QStringLiteral("M"), QStringLiteral("F")},
              {QStringLiteral("Masculino"), QStringLiteral("Femenino")});
    ListaFija(u.CmbEstadoCivil, t, QStringLiteral("ESTADO_CIVIL"),
              {QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("R")},
              {QStringLiteral("Soltero"), QStringLiteral("Casado"), QStringLiteral("Union libre"),
               QStringLiteral("Viudo"), QStringLiteral("Separado")});
    // CARGO stores these words as they are shown, and PuedeBorrar and SalirCargo compare against
    // them, so a renamed role must be changed there too.
    const QStringList cargos = {kCargoAdministrador, QStringLiteral("Cajero"), QStringLiteral("Vendedor")};
    ListaFija(u.CmbCargo, t, QStringLiteral("CARGO"), cargos, cargos);
    ListaFija(u.CmbModalidadArqueo, t, QStringLiteral("MODALIDAD_ARQUEO"), {QStringLiteral("C"), QStringLiteral("A")},
              {QStringLiteral("Caja"), QStringLiteral("Administrador")});
    const std::pair<datos::TcxMaDBComboBox*, const char*> siNo[] = {
        {u.CmbAbrirTurno, "ABRIR_TURNO"},
        {u.CmbExtraTurno, "EXTRA_TURNO"},
        {u.CmbCambiarMonto, "CAMBIAR_MONTO"},
        {u.CmbAnulacion, "ANULACION"},
        {u.CmbDevolverFactura, "DEVOLVER_FACTURA"},
        {u.CmbCrearClientes, "CREAR_CLIENTES"},
        {u.CmbElaborarContingencia, "ELABORAR_CONTINGENCIA"},
        {u.CmbHacerRecaudo, "HACER_RECAUDO"},
        {u.CmbAnularFactura, "ANULAR_FACTURA"},
        {u.CmbEliminarFacEsp, "ELIMINAR_FAC_ESP"},
        {u.CmbDescuentoTran, "DESCUENTO_TRAN"},
        {u.CmbDescuentoTotal, "DESCUENTO_TOTAL"},
        {u.CmbDescuentoTabla, "DESCUENTO_TABLA"},
        {u.CmbModificarIntcte, "MODIFICAR_INTCTE"},
        {u.CmbModificarIntmora, "MODIFICAR_INTMORA"},
        {u.CmbPuedeBorrar, "PUEDE_BORRAR"},
        {u.CmbPuedeAnular, "PUEDE_ANULAR"},
        {u.CmbMostrarCostos, "MOSTRAR_COSTOS_INVENTARIO"},
    };
    for (const auto& [combo, campo] : siNo)
        ListaFija(combo, t, QLatin1String(campo), kSiNo, kSiNoTexto);
    // The cities by name.
    {
        // The list is read once, while the form is built; a city added afterwards appears only in
        // a detail created later.
        TTablaBD& ciudades = Lista().Datos().Tabla(TTablaGlobal::Ciudad);
        if (!ciudades.Active())
            ciudades.Open();
        // Both lists grow by one entry per record, which keeps each code at the same index as its
        // name, as ListaFija needs.
        QStringList valores, textos;
        const int codigo = ciudades.IndiceCampo(QStringLiteral("CIU_CODIGO"));
        const int nombre = ciudades.IndiceCampo(QStringLiteral("CIU_NOMBRE"));
        for (int f = 0; f < ciudades.RecordCount(); ++f) {
            valores << ciudades.ValorRegistro(f, codigo).toString().trimmed();
            textos << ciudades.ValorRegistro(f, nombre).toString().trimmed();
        }
        ListaFija(u.CmbCiudad, t, QStringLiteral("CIUDAD"), valores, textos);
    }

    // "Al facturar puede": the ticked items' indexes in AFECTAR_PUEDE.
    for (QCheckBox* c : {u.ChkAfectar0, u.ChkAfectar1, u.ChkAfectar2})
        connect(c, &QCheckBox::toggled, this, &TFrmPsDetalleCartillaUsuarios::EscribirAfectar);
    // The docked read-only detail follows the list's cursor.
    connect(&Lista().Modelo(), &datos::TModeloDataSet::filaActualCambiada, this, [this] {
        // In create and modify mode the form loads its own data through AplicarModo and the tab
        // changes, so cursor moves are ignored there.
        if (Tag() == kModoDetalle) {
            MostrarAfectar();
            AbrirMenu();
        }
    });

    // The change limits: the payment means and the editable amount.
    topes_.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
    topes_.AddField(QStringLiteral("DESCRIPCION"), datos::ftString, 60);
    topes_.AddField(QStringLiteral("MONTO_DEVOLUCION"), datos::ftCurrency);
    // The field order is fixed from here on: GrabarLaterales reads the code at position 0 and the
    // amount at position 2, and the query in LlenarTopes selects its columns in this same order.
    topes_.CreateDataSet();
    modeloTopes_.SetDataSet(&topes_);
    datos::TColumna codigo, descripcion, monto;
    codigo.FieldName = QStringLiteral("CODIGO");
    codigo.Titulo = QStringLiteral("Código");
    codigo.ReadOnly = true;
    descripcion.FieldName = QStringLiteral("DESCRIPCION");
    descripcion.Titulo = QStringLiteral("Descripción");
    descripcion.Ancho = 260;
    descripcion.ReadOnly = true;
    monto.FieldName = QStringLiteral("MONTO_DEVOLUCION");
    monto.Titulo = QStringLiteral("Monto devolución");
    monto.Ancho = 140;
    modeloTopes_.SetColumnas({codigo, descripcion, monto});
    u.GrdTopes->setModel(&modeloTopes_);
    connect(&modeloTopes_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });

    // The rights tree over QryMenu, whose posts write only MARCA through
    // the view: its trigger adds or removes the MENUUSR row in the screen's
    // transaction. A read-only detail changes its marks only in memory.
    qryMenu_.Name = QStringLiteral("QryMenu");
    qryMenu_.BeforePost = [this](datos::TDataSet& ds) {
        if (Tag() != kModoCrear && Tag() != kModoModificar)
            return;
        // MARCA takes the new value, while the three key fields use their values from before the
        // edit, so the update finds the row as it was loaded.
        Ejecutar(QStringLiteral("update PERMISOS_USUARIO set MARCA = :MARCA WHERE NUMERO_OPCION = :NUMERO_OPCION "
                                "AND OPCION_PADRE = :OPCION_PADRE AND USUARIO = :USUARIO"),
                 {{QStringLiteral("MARCA"), ds.FieldByName(QStringLiteral("MARCA")).Value()},
                  {QStringLiteral("NUMERO_OPCION"), ds.FieldByName(QStringLiteral("NUMERO_OPCION")).OldValue()},
                  {QStringLiteral("OPCION_PADRE"), ds.FieldByName(QStringLiteral("OPCION_PADRE")).OldValue()},
                  {QStringLiteral("USUARIO"), ds.FieldByName(QStringLiteral("USUARIO")).OldValue()}});
    };
    TQvcxDBTreeList* arbol = u.QvcxDBTreeList1;
    arbol->KeyField = QStringLiteral("NUMERO_OPCION");
    arbol->ParentField = QStringLiteral("OPCION_PADRE");
    // Options whose OPCION_PADRE is -1 form the top level of the tree; the others hang from the
    // option whose NUMERO_OPCION they name.
    arbol->RootValue = -1;
    arbol->ImageIndexFieldName = QStringLiteral("MARCA");
    arbol->SetColumnas({{QStringLiteral("NOMBRE_OPCION"), QStringLiteral("Nombre de la opción")}});
    arbol->SetDataSet(&qryMenu_);
    // The first load comes after the tree has its field names and its dataset, because AbrirMenu
    // ends by recalculating the marks through the tree.
    AbrirMenu();

    // The entry rules.
    Requeridos({u.EdtCodigo, u.EdtIdentificacion, u.CmbClase, u.EdtUsuario, u.EdtNombres, u.EdtApellidos, u.CmbCargo});
    // The password counts as filled when one is stored.
    for (QLineEdit* e : {u.EdtCodigo, u.EdtIdentificacion, u.EdtUsuario, u.EdtClave, u.EdtNombres, u.EdtApellidos})
        connect(e, &QLineEdit::textChanged, this, &TFrmPsDetalleCartillaUsuarios::ComprobarClave);
    // Qt runs slots in the order they were connected. Coming after Requeridos, ComprobarClave can
    // disable "Aceptar" again when the required inputs are filled but there is no password.
    for (QComboBox* c : {static_cast<QComboBox*>(u.CmbClase), static_cast<QComboBox*>(u.CmbCargo)})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmPsDetalleCartillaUsuarios::ComprobarClave);
    // The entry chain; the password is looked at apart, since a stored one
    // never shows (ClaveLlena).
    const std::vector<QWidget*> cadena = {u.EdtCodigo, u.EdtIdentificacion, u.CmbClase, u.EdtUsuario};
    // Each input depends on all those before it: i = 2 gives CmbClase the code and the
    // identification. The first has no predecessor, so the loop starts at 1.
    for (size_t i = 1; i < cadena.size(); ++i)
        CadenaEntrada(cadena[i], std::vector<QWidget*>(cadena.begin(), cadena.begin() + long(i)));
    // The inputs that follow the password in the entry order; eventFilter sends the focus back
    // from any of them while there is no password.
    despuesDeClave_ = {u.EdtNombres, u.EdtApellidos, u.EdtDireccion,   u.CmbCiudad, u.EdtTelefonos,
                       u.EdtEmail,   u.CmbSexo,      u.CmbEstadoCivil, u.CmbCargo,  u.EdtCodigoBarras};
    CadenaEntrada(u.EdtClave, cadena);
    CadenaEntrada(u.EdtNombres, cadena);
    CadenaEntrada(u.EdtApellidos, cadena);
    // Entries 0 and 1 are the two name editors, chained just above. From EdtDireccion on, both
    // names are needed as well.
    for (size_t i = 2; i < despuesDeClave_.size(); ++i)
        CadenaEntrada(despuesDeClave_[i],
                      {u.EdtCodigo, u.EdtIdentificacion, u.CmbClase, u.EdtUsuario, u.EdtNombres, u.EdtApellidos});
    ProtegerPestanas(u.PgUsuarios, {u.EdtCodigo, u.EdtIdentificacion, u.EdtUsuario, u.EdtApellidos, u.CmbCargo});
    connect(u.PgUsuarios, &QTabWidget::currentChanged, this, &TFrmPsDetalleCartillaUsuarios::PgUsuariosChange);
    for (QLineEdit* e : {u.EdtCodigo, u.EdtIdentificacion, u.EdtTopeDevolucion, u.EdtMontoInicialTurno,
                         u.EdtDisminuirPrecio, u.EdtIncrementarPrecio})
        SoloDigitos(e);
    connect(u.EdtCodigo, &QLineEdit::editingFinished, this, &TFrmPsDetalleCartillaUsuarios::ValidarCodigo);
    connect(u.EdtUsuario, &QLineEdit::editingFinished, this, [this] {
        const QString usuario = ui_->EdtUsuario->text().trimmed();
        if (Tag() != kModoCrear || usuario.isEmpty())
            return;
        try {
            // The same move that ValidarCodigo makes for a code. The result is not needed, because
            // this editor stays enabled in modify mode and the focus can go on.
            IrAClaveExistente(QStringLiteral("USUARIO"), usuario);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    });
    ValidarNumerico(u.EdtDisminuirPrecio, ReglaPorcentaje(QStringLiteral("No se puede superar el 100% de disminución."),
                                                          QStringLiteral("La disminución no puede ser negativa")));
    ValidarNumerico(u.EdtIncrementarPrecio,
                    ReglaPorcentaje(QStringLiteral("No se puede superar el 100% de incremento."),
                                    QStringLiteral("El incremento no puede ser negativo")));
    // The shift's opening amount and the return limit (NUMERIC(15,6)),
    // pasted below 0 or past their column; the limit takes -1 too (any
    // return allowed). Empty they stay empty.
    TReglaNumerica importe = ReglaImporte(6);
    importe.vacioNulo = true;
    ValidarNumerico(u.EdtMontoInicialTurno, importe);
    // A copy, so the lower bound moves for the return limit alone: -1 is within range and -2 is
    // below it, while the opening amount still starts at 0.
    TReglaNumerica tope = importe;
    tope.minimo = -1;
    ValidarNumerico(u.EdtTopeDevolucion, tope);
    for (QLineEdit* e : {u.EdtTopemaxDtotran, u.EdtTopemaxDtototal})
        ValidarNumerico(e, ReglaPorcentaje(QStringLiteral("No se puede superar el 100% de descuento."),
                                           QStringLiteral("El descuento no puede ser negativo")));
    // Leaving the role must reach eventFilter, which calls SalirCargo to copy the administrator's
    // rights.
    u.CmbCargo->installEventFilter(this);
}

// modeloTopes_ is a member and is destroyed before the child widgets, which QWidget's own
// destructor deletes. Detaching it first leaves the grid without a pointer to a dead model.
TFrmPsDetalleCartillaUsuarios::~TFrmPsDetalleCartillaUsuarios() { ui_->GrdTopes->setModel(nullptr); }

// A null code converts to 0, so a row without a code is not taken for user 1.
int TFrmPsDetalleCartillaUsuarios::Codigo() { return CodigoDe(Tabla()).toInt(); }

QWidget* TFrmPsDetalleCartillaUsuarios::PrimerCampo() {
    // The code is enabled only in create mode; otherwise the identification is the first editable
    // input.
    return ui_->EdtCodigo->isEnabled() ? static_cast<QWidget*>(ui_->EdtCodigo) : ui_->EdtIdentificacion;
}

void TFrmPsDetalleCartillaUsuarios::AplicarModo() {
    auto& u = *ui_;
    // User 1 keeps its role and its cash count setting, and its rights tab is hidden. Create mode
    // is left out because the row is not a stored user yet, even when an empty table proposes code
    // 1.
    const bool administrador = Tag() != kModoCrear && Codigo() == 1;
    u.CmbCargo->setEnabled(!administrador);
    u.CmbModalidadArqueo->setEnabled(!administrador);
    u.PgUsuarios->setTabVisible(u.PgUsuarios->indexOf(u.TabPermisos), !administrador);
    u.EdtCodigo->setEnabled(Tag() == kModoCrear);
    u.QvcxDBTreeList1->MarcasHabilitadas = Tag() == kModoCrear || Tag() == kModoModificar;
    if (Tag() == kModoCrear)
        u.QvcxDBTreeList1->collapseAll();
    // The row is in edit only once the form shows: its check group, change
    // limits (one row per payment means) and rights after that.
    QTimer::singleShot(0, this, [this] {
        MostrarAfectar();
        ComprobarClave();
        // A new user's row may still lack required data and cannot be stored yet, so its limits
        // and rights wait until PgUsuariosChange sees one of their tabs opened.
        if (Tag() != kModoModificar)
            return;
        try {
            LlenarTopes();
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
        AbrirMenu();
    });
}

bool TFrmPsDetalleCartillaUsuarios::ClaveLlena() {
    if (!ui_->EdtClave->text().isEmpty())
        return true;
    // Consulted only when nothing is typed, since a stored password leaves the editor blank. Null
    // and an empty text both count as no password.
    const QVariant guardada = Tabla().FieldByName(QStringLiteral("CLAVE")).Value();
    return !guardada.isNull() && !guardada.toString().isEmpty();
}

void TFrmPsDetalleCartillaUsuarios::ComprobarClave() {
    // Only ever disables the button. Enabling it is left to the required-field rule, so a filled
    // password alone does not allow "Aceptar".
    if (Tag() != kModoDetalle && !ClaveLlena())
        CxBtnAceptar()->setEnabled(false);
}

void TFrmPsDetalleCartillaUsuarios::MostrarAfectar() {
    auto& u = *ui_;
    const QString afectar =
        Tabla().Active() ? Tabla().FieldByName(QStringLiteral("AFECTAR_PUEDE")).AsString() : QString();
    // ";0;2" splits into "0" and "2", which ticks the first and third boxes; the empty piece
    // before the leading separator is dropped. An inactive table gives an empty text and no ticks.
    const QStringList marcados = afectar.split(u';', Qt::SkipEmptyParts);
    // setChecked raises toggled, which calls EscribirAfectar. Without this flag the field would be
    // rewritten after the first box from a mix of new and old ticks.
    llenando_ = true;
    QCheckBox* casillas[] = {u.ChkAfectar0, u.ChkAfectar1, u.ChkAfectar2};
    for (int i = 0; i < 3; ++i)
        casillas[i]->setChecked(marcados.contains(QString::number(i)));
    llenando_ = false;
    // The price-variation limits only while "Variar precio unitario" is ticked.
    const bool variar = u.ChkAfectar1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{u.LblEdtDisminuirPrecio, u.EdtDisminuirPrecio,
                                                      u.LblEdtIncrementarPrecio, u.EdtIncrementarPrecio})
        w->setVisible(variar);
}

void TFrmPsDetalleCartillaUsuarios::EscribirAfectar() {
    if (llenando_)
        return;
    auto& u = *ui_;
    QString texto;
    int i = 0;
    // Builds the text that MostrarAfectar reads: the first and third boxes give ";0;2", no ticks
    // give an empty text. The counter advances for unticked boxes too, so a number always means
    // the same box.
    for (const QCheckBox* c : {u.ChkAfectar0, u.ChkAfectar1, u.ChkAfectar2}) {
        if (c->isChecked())
            texto += u';' + QString::number(i);  // as the default ";0"
        ++i;
    }
    TTablaBD& t = Tabla();
    // A field takes a value only while its row is being edited or inserted; in any other state the
    // tick changes the screen alone.
    if (t.State() == datos::dsEdit || t.State() == datos::dsInsert)
        t.FieldByName(QStringLiteral("AFECTAR_PUEDE")).SetAsString(texto);
    // Repeated from MostrarAfectar because a click by the user comes only through here.
    const bool variar = u.ChkAfectar1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{u.LblEdtDisminuirPrecio, u.EdtDisminuirPrecio,
                                                      u.LblEdtIncrementarPrecio, u.EdtIncrementarPrecio})
        w->setVisible(variar);
}

void TFrmPsDetalleCartillaUsuarios::ValidarCodigo() {
    if (Tag() != kModoCrear)
        return;
    QLineEdit* e = ui_->EdtCodigo;
    try {
        // 0 to 9999; an empty or negative code takes the next free one.
        TReglaNumerica regla;
        regla.vacio = kSoloNumericos;
        // Computed once and used for both the empty and the negative case. With 12 as the highest
        // stored code, an empty text or -3 becomes 13, while 12000 falls back to 9999.
        regla.respaldo = SiguienteCodigoUsuario(Tabla()).toString();
        regla.maximo = 9999;
        regla.mensajeMayor = kCodigoUsuarioMayor;
        regla.respaldoMayor = QStringLiteral("9999");
        regla.minimo = 0;
        regla.mensajeMenor = kCodigoNegativo;
        regla.respaldoMenor = regla.respaldo;
        // The correction must come before the lookup, which reads the editor again and so searches
        // for the corrected code. When the code is stored, the change to modify mode disables this
        // editor, and the focus is sent to the identification.
        AplicarRegla(e, regla);
        // A stored user's code: that user is modified.
        if (IrAClaveExistente(QStringLiteral("CODIGO"), e->text().trimmed().toLongLong()))
            QTimer::singleShot(0, ui_->EdtIdentificacion, [this] { ui_->EdtIdentificacion->setFocus(); });
    } catch (const plataforma::Error& error) {
        MensajeDlg(error.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsDetalleCartillaUsuarios::Ejecutar(const QString& sql, const QVariantMap& parametros) {
    // Uses the list's transaction, so the side tables are kept or undone together with the user's
    // own row.
    fb::Ejecutar(Lista().Datos().Base(), Lista().Datos().Transaccion(), sql, parametros);
}

void TFrmPsDetalleCartillaUsuarios::LlenarTopes() {
    TTablaBD& t = Tabla();
    const QVariantMap usuario = {{QStringLiteral("USUARIO"), CodigoDe(t)}};
    if (t.State() == datos::dsInsert || t.State() == datos::dsEdit) {
        // The user row exists (uncommitted) before its limits do.
        t.UpdateRecord();
        // A row that cannot be stored ends the method here, before any limit is written, and
        // topes_ keeps what it had. After a success the row returns to edit, because storing it
        // ended that state and the form goes on writing to it.
        if (!t.Grabar())
            return;
        t.Edit();
        // Adds only the missing pairs: with payment means 1, 2 and 3 and a limit stored for 2, it
        // inserts 1 and 3 at 0. Repeated calls therefore neither duplicate rows nor reset stored
        // amounts.
        Ejecutar(QStringLiteral("INSERT INTO USUARIOXMODALIDAD_PAGO (USUARIO, MODALIDAD_PAGO, MONTO_DEVOLUCION) "
                                "SELECT :USUARIO, MODALIDAD_PAGO.CODIGO, 0 FROM MODALIDAD_PAGO "
                                "WHERE NOT EXISTS (SELECT 1 FROM USUARIOXMODALIDAD_PAGO USMO "
                                "WHERE USMO.USUARIO = :USUARIO AND USMO.MODALIDAD_PAGO = MODALIDAD_PAGO.CODIGO)"),
                 usuario);
    }
    fb::Query q(Lista().Datos().Base(), Lista().Datos().Transaccion(),
                QStringLiteral("SELECT MODALIDAD_PAGO.CODIGO, MODALIDAD_PAGO.DESCRIPCION, USMO.MONTO_DEVOLUCION "
                               "FROM MODALIDAD_PAGO, USUARIOXMODALIDAD_PAGO USMO "
                               "WHERE (USMO.MODALIDAD_PAGO = MODALIDAD_PAGO.CODIGO AND USMO.USUARIO = :USUARIO) "
                               "ORDER BY MODALIDAD_PAGO.CODIGO"));
    q.ParamByName(QStringLiteral("USUARIO")) = CodigoDe(t);
    q.ExecQuery();
    // Rows of an earlier load are dropped first, so the grid holds one row per payment means of
    // the present user.
    topes_.EmptyDataSet();
    topes_.CargarConsulta(q);
}

void TFrmPsDetalleCartillaUsuarios::PgUsuariosChange() {
    auto& u = *ui_;
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    // Only the limits and the rights depend on the stored user row; the other tabs show fields
    // already bound to it.
    if (u.PgUsuarios->currentWidget() != u.TabTopes && u.PgUsuarios->currentWidget() != u.TabPermisos)
        return;
    try {
        // Goes first because it stores the user's row, so the rights are then queried for a user
        // that exists in the transaction.
        LlenarTopes();
        AbrirMenu();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        // Leaves the tab whose data could not be loaded, so it is not edited in that state.
        u.PgUsuarios->setCurrentIndex(0);
    }
}

void TFrmPsDetalleCartillaUsuarios::GrabarLaterales() {
    // An amount still being typed is not part of its row until posted; without this the last edit
    // would be missing from the updates.
    if (topes_.State() != datos::dsBrowse)
        topes_.Post();
    const QVariant usuario = CodigoDe(Tabla());
    for (int f = 0; f < topes_.RecordCount(); ++f)
        Ejecutar(
            QStringLiteral("UPDATE USUARIOXMODALIDAD_PAGO SET MONTO_DEVOLUCION = :MONTO "
                           "WHERE USUARIO = :USUARIO AND MODALIDAD_PAGO = :MODALIDAD"),
            {{QStringLiteral("MONTO"), topes_.ValorRegistro(f, 2).isNull() ? QVariant(0) : topes_.ValorRegistro(f, 2)},
             {QStringLiteral("USUARIO"), usuario},
             {QStringLiteral("MODALIDAD"), topes_.ValorRegistro(f, 0)}});
    // Must follow the updates, which decide what is 0. Amounts of 0, 50000 and 0 leave one row;
    // LlenarTopes creates the other two again at 0 when the user is next modified.
    Ejecutar(QStringLiteral("DELETE FROM USUARIOXMODALIDAD_PAGO WHERE USUARIO=:USUARIO AND MONTO_DEVOLUCION = 0"),
             {{QStringLiteral("USUARIO"), usuario}});
}

void TFrmPsDetalleCartillaUsuarios::SalirCargo() {
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    if (ui_->CmbCargo->currentText().trimmed().isEmpty()) {
        // The focus is still moving to another widget at this point, so the return to the role
        // waits for the event loop.
        QTimer::singleShot(0, ui_->CmbCargo, [this] { ui_->CmbCargo->setFocus(); });
        return;
    }
    // User 1 is the source of the copy: running it on that user would delete the very rows the
    // insert reads.
    if (ui_->CmbCargo->Valor() != kCargoAdministrador || Codigo() == 1)
        return;
    // User 1's rights, in the screen's transaction: "Aceptar" keeps them,
    // "Cancelar" undoes them.
    try {
        const QVariantMap codigo = {{QStringLiteral("CODIGO"), CodigoDe(Tabla())}};
        // The earlier rights go first, so the user ends with exactly user 1's set and no option is
        // inserted twice.
        Ejecutar(QStringLiteral("DELETE FROM MENUUSR WHERE usuario = :CODIGO"), codigo);
        Ejecutar(QStringLiteral("INSERT INTO MENUUSR (NUMERO_OPCION, OPCION_PADRE, USUARIO) "
                                "SELECT NUMERO_OPCION, OPCION_PADRE, :CODIGO FROM MENUUSR WHERE USUARIO = 1"),
                 codigo);
        // Reads the tree again, since the rows were changed by SQL and not through qryMenu_.
        AbrirMenu();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

// ---- The rights tree ------------------------------------------------------------------------------

void TFrmPsDetalleCartillaUsuarios::AbrirMenu() {
    // Emptied before any of the exits below, so that a row without a code, user 1 or a failed
    // query leaves an empty tree and not the previous user's rights.
    if (qryMenu_.Active())
        qryMenu_.EmptyDataSet();
    // User 1's rights are not edited: its tree is never loaded (nor recomputed).
    if (!Tabla().Active() || CodigoDe(Tabla()).isNull() || (Tag() != kModoCrear && Codigo() == 1))
        return;
    try {
        // Reads in the screen's transaction, so it sees marks and copied rights that are not
        // committed yet.
        fb::Query q(Lista().Datos().Base(), Lista().Datos().Transaccion(),
                    QStringLiteral("SELECT * FROM PERMISOS_USUARIO WHERE USUARIO =:CODIGO ORDER BY NUMERO_OPCION"));
        q.ParamByName(QStringLiteral("CODIGO")) = CodigoDe(Tabla());
        q.ExecQuery();
        qryMenu_.CargarConsulta(q);
    } catch (const plataforma::Error& e) {
        MensajeDlg(kVistaPermisosFallida.arg(e.Mensaje()), {}, mtError, mbOK);
        return;
    }
    // The parents from their leaves; should that fail, the stored marks show.
    try {
        ui_->QvcxDBTreeList1->RecalcularMarcas();
    } catch (const plataforma::Error&) {
        ui_->QvcxDBTreeList1->Cargar();
    }
}

bool TFrmPsDetalleCartillaUsuarios::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->CmbCargo && evento->type() == QEvent::FocusOut)
        SalirCargo();
    // Past the password with none typed nor stored: back to it.
    if (evento->type() == QEvent::FocusIn && (Tag() == kModoCrear || Tag() == kModoModificar) && !ClaveLlena() &&
        std::find(despuesDeClave_.begin(), despuesDeClave_.end(), objeto) != despuesDeClave_.end() &&
        Lleno(ui_->EdtCodigo) && Lleno(ui_->EdtIdentificacion) && Lleno(ui_->CmbClase) && Lleno(ui_->EdtUsuario)) {
        // Reached only when the four inputs before the password are filled; otherwise the base
        // class handles the event with its own entry chain. The focus moves after this event ends,
        // and returning here keeps that chain from handling the same event.
        QTimer::singleShot(0, ui_->EdtClave, [this] { ui_->EdtClave->setFocus(); });
        return false;
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}
