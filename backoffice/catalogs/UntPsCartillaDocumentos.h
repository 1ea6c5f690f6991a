#pragma once
// The document types (LISTA_DOCUMENTOS, option 4235): TFrmPsCartillaDocumentos
// ("Documentos", printed "Lista de documentos") and its single-panel detail
// TFrmPsDetalleCartillaDocumentos. A type belongs to a document class of
// DOCUMENTO (never EC nor SC); a new type gets its accounts through
// CREA_CUENTA_DOCUMENTO. A type with movements (by its class: inventory
// transactions, supplier payment vouchers or cash receipts whose number
// begins with the type padded to four characters) cannot be deleted and
// keeps its type and class. Only one type of class RC and one of class CE
// may exist: a second is warned as the class is left and refused on
// "Aceptar".
#include "backoffice/catalogs/UntPsCartilla.h"
#include "common/ClientDataSet.h"

namespace Ui {
class TFrmPsDetalleCartillaDocumentos;
}

inline const QString kDocumentoConMovimiento =
    QStringLiteral("El documento no se puede borrar ya que presenta movimiento.");
inline const QString kDocumentoClaseUnica = QStringLiteral(
    "Ya existe otro documento de esta clase.Solo puede haber \run documento de tipo Comprobante de Egreso o Recibo "
    "de Caja.");

// The name the list shows for a document class ("ENTRADA DE BODEGA" ...);
// the class itself when it is none of the eight.
QString NombreClaseDocumento(const QString& clase);

class TFrmPsCartillaDocumentos : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaDocumentos(QWidget* padre = nullptr);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool PuedeBorrar() override;
    void BorrarDependientes() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaDocumentos : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaDocumentos(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaDocumentos() override;
    Ui::TFrmPsDetalleCartillaDocumentos& Controles() { return *ui_; }

    // The editors as they are left.
    void SalirTipo();
    void SalirConsecutivo();
    // False (with the warning) when another type already has the class RC or
    // CE chosen.
    bool ComprobarClaseUnica();

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    void GrabarLaterales() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // FormClose: FORMATOS goes with the form.
    void closeEvent(QCloseEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsDetalleCartillaDocumentos> ui_;
    datos::TClientDataSet clases_;
};
