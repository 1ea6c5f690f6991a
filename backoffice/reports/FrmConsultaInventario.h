#pragma once
// TFrmConsultaInventario: what the inventory query screens add to the query
// base (backoffice/reports/FrmConsultaBase.h):
//   - "Desde" after "Hasta" is refused with the date message as an error;
//   - the store's decimals of inventory quantities and values, read as the
//     screen opens (ALMACEN.NUM_DEC_CANTIDAD_INV, NUM_DEC_VALORES_INV);
//   - whether the logged-in user sees costs (USUARIO.MOSTRAR_COSTOS_INVENTARIO;
//     user 1 always does): the cost and price columns of a user who does not
//     are hidden and left out of the column customization;
//   - the window maximised when shown, its grids fitted to their contents
//     when it is activated and after each query, the first grid focused.
#include "backoffice/reports/ConsultasInventario.h"
#include "backoffice/reports/FrmConsultaBase.h"

#include <initializer_list>
#include <vector>

class TFrmConsultaInventario : public TFrmConsultaBase {
    Q_OBJECT
public:
    const TFormatosInventario& Formatos() const { return formatos_; }
    bool MostrarCostos() const { return costos_; }
    // The screen's grids, the popup's own first.
    const std::vector<TGrillaConsulta*>& Grillas() const { return grillas_; }
    // Every grid fitted to its contents.
    void AjustarVistas();

protected:
    explicit TFrmConsultaInventario(const QString& titulo);

    // Puts the screen's content (from its .ui) into the right panel; its
    // grids get the popup, Escape and the fitting.
    void Colocar(QWidget* contenido, std::initializer_list<TGrillaConsulta*> grillas);
    // Reads the formats and the cost visibility; false when the store cannot
    // be read (the screen closes with the engine's message).
    bool LeerAjustes();
    // Hides the columns of the fields and locks them out of the
    // customization when the user sees no costs.
    void OcultarCostos(TModeloConsulta& modelo, const QStringList& campos);

    TGrillaConsulta* GrillaActiva() const override;
    void DespuesDeConsultar() override;
    void showEvent(QShowEvent* evento) override;

private:
    std::vector<TGrillaConsulta*> grillas_;
    TFormatosInventario formatos_;
    bool costos_ = true;
    bool conectada_ = false;
};

// CAR1 ... CAR10 (after prefijo) as "CARACT. 1" ... "CARACT. 10", hidden.
void AgregarCaracteristicas(std::vector<TColumnaConsulta>& columnas, const QString& prefijo = {});
