#pragma once
// The users catalog (USUARIO): TFrmPsCartillaUsuarios ("Directorio", printed
// "Cartilla de usuarios") and its tabbed detail TFrmPsDetalleCartillaUsuarios:
// identity and login, the till's permissions and limits, the largest change
// per payment means (USUARIOXMODALIDAD_PAGO) and the menu rights (MENUUSR,
// edited through the view PERMISOS_USUARIO).
//
// User 1 is the built-in administrator: it cannot be deleted, its role and
// cash-audit mode stay as they are and its rights are not edited; they are
// the template every user given the role "Administrador" receives.
//
// Everything the detail writes (the posted user row, the change-limit rows,
// the rights) stays in the screen's transaction: "Aceptar" commits it,
// "Cancelar" rolls it back. A deleted user takes its rights and change limits
// with it, so a later user with the same code starts without them.
#include "backoffice/catalogs/UntPsCartilla.h"
#include "common/ClientDataSet.h"
#include "common/IntentosIngreso.h"

namespace Ui {
class TFrmPsDetalleCartillaUsuarios;
}

inline const QString kUsuarioTurnoYMovimiento =
    QStringLiteral("El usuario no se puede borrar ya que esta asociado a un turno/caja y al movimiento actual");
inline const QString kUsuarioTurno =
    QStringLiteral("El usuario no se puede borrar por que esta asociado a un turno/caja");
inline const QString kUsuarioMovimiento =
    QStringLiteral("El usuario no se puede borrar por que esta asociado al movimiento actual");
inline const QString kUsuarioConfiguracion =
    QStringLiteral("El usuario no se puede borrar por que esta asociado a la configuración de pantalla de captura");
inline const QString kSoloNumericos = QStringLiteral("En campo solo permite valores numericos");
inline const QString kCodigoUsuarioMayor = QStringLiteral("El código del usuario no puede ser mayor a 9999");
inline const QString kCodigoNegativo = QStringLiteral("El código no puede ser negativo");
inline const QString kVistaPermisosFallida =
    QStringLiteral("No fue posible crear la vista de permisos de los usuarios: %1");

class TFrmPsCartillaUsuarios : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaUsuarios(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool BorrarHabilitado() override;
    bool PuedeBorrar() override;
    void BorrarDependientes() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaUsuarios : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaUsuarios(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaUsuarios() override;
    Ui::TFrmPsDetalleCartillaUsuarios& Controles() { return *ui_; }
    // The change limits of the user (CODIGO, DESCRIPCION, MONTO_DEVOLUCION).
    datos::TClientDataSet& CdsTopes() { return topes_; }

    // The editors' validations as they are left.
    void ValidarCodigo();
    // Leaving CARGO: an administrator receives user 1's rights.
    void SalirCargo();
    // The page control's change: the required fields, and the change limits.
    void PgUsuariosChange();
    // The rights of the user: PERMISOS_USUARIO's rows, shown by the tree.
    datos::TClientDataSet& QryMenu() { return qryMenu_; }

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    void GrabarLaterales() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    int Codigo();
    bool ClaveLlena();
    void ComprobarClave();
    void MostrarAfectar();
    void EscribirAfectar();
    void LlenarTopes();
    void AbrirMenu();
    void Ejecutar(const QString& sql, const QVariantMap& parametros);

    std::unique_ptr<Ui::TFrmPsDetalleCartillaUsuarios> ui_;
    datos::TClientDataSet topes_;
    datos::TClientDataSet qryMenu_;
    datos::TModeloDataSet modeloTopes_;
    std::vector<QWidget*> despuesDeClave_;
    bool llenando_ = false;
};
