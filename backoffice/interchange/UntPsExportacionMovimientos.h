#pragma once
// The accounting entry exports and the movement exports, each opening its
// parameter dialog (backoffice/interchange/UntPsParamTrasferencia.h) as it is made; cancelling
// it closes the screen, accepting it fills the grid:
//   5231 TFrmPsExportacionMovContabilidad    "Expotación de asiento contable de ventas a contabilidad"
//   5232 TFrmPsExportacionMovInvContabilidad "Exportación Inventario Contabilidad" (dates year first
//        until the user picks an order)
//   5233 TFrmPsExportacionMovCliContabilidad "Exportación Pago Clientes a Contabilidad" (grid VstMovClientes)
//   1264 TFrmPsExportacionMovInventario      "Exportación de movimiento de inventario", sorted by TIPO_DOC
//   1265 TFrmPsExportacionMovVentas          "Exportación de movimiento de ventas": the line layout
//        ViewExportacion sorted by "% DTO. ADICIONAL", or the article layout ViewExportacion1
// The entry screens run their procedure and read ASIENTO_CONTABLE in a
// read-committed transaction of their own that is never committed: the
// rows they export are their own, and they go when the screen closes.
#include "backoffice/interchange/UntExportaciones.h"

class TFrmPsExportacionMovContabilidad : public TFrmExportaciones {
    Q_OBJECT
public:
    explicit TFrmPsExportacionMovContabilidad(QWidget* padre = nullptr);
};

class TFrmPsExportacionMovInvContabilidad : public TFrmExportaciones {
    Q_OBJECT
public:
    explicit TFrmPsExportacionMovInvContabilidad(QWidget* padre = nullptr);
};

class TFrmPsExportacionMovCliContabilidad : public TFrmExportaciones {
    Q_OBJECT
public:
    explicit TFrmPsExportacionMovCliContabilidad(QWidget* padre = nullptr);
    datos::TDBLista* VstMovClientes() const { return vstMovClientes_; }

private:
    datos::TDBLista* vstMovClientes_;
};

class TFrmPsExportacionMovInventario : public TFrmExportaciones {
    Q_OBJECT
public:
    explicit TFrmPsExportacionMovInventario(QWidget* padre = nullptr);
};

class TFrmPsExportacionMovVentas : public TFrmExportaciones {
    Q_OBJECT
public:
    explicit TFrmPsExportacionMovVentas(QWidget* padre = nullptr);
    datos::TDBLista* ViewExportacion1() const { return viewExportacion1_; }

private:
    datos::TDBLista* viewExportacion1_;
};
