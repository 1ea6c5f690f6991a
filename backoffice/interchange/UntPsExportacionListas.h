#pragma once
// The list exports on the export base screen (backoffice/interchange/UntExportaciones.h),
// each with the query, columns, display texts and default file of its
// definition (backoffice/interchange/Exportacion.h):
//   1262 TFrmPsExportacionProductos     "Exportación de lista productos",
//        sorted by CODE_UNSPSC, several rows selectable, the date order box
//        left empty (the order stays day-month-year);
//   1263 TFrmPsExportacionServicios     "Exportación de lista servicios";
//   1261 TFrmPsExportacionClasificacion "Exportación de lista clasificaciones",
//        its caption as the file's name, sorted but not filtered, its rows
//        dropped as it closes;
//   2202 TFrmPsExportacionClientes      "Exportación de clientes", the coded
//        columns shown by their texts, the columns chosen by the user;
//   4242 TFrmPsExportacionUsuarios      "Exportación de usuarios", every user
//        but the administrator (code 1), the password never among the
//        columns, the columns chosen by the user.
#include "backoffice/interchange/UntExportaciones.h"

class TFrmPsExportacionLista : public TFrmExportaciones {
    Q_OBJECT
public:
    const TDefinicionExportacion& Definicion() const { return definicion_; }
    // The five list screens have an empty FormActivate.
    void FormActivate() {}

protected:
    explicit TFrmPsExportacionLista(TListaExportacion lista, QWidget* padre = nullptr);

private:
    const TDefinicionExportacion& definicion_;
};

class TFrmPsExportacionProductos : public TFrmPsExportacionLista {
    Q_OBJECT
public:
    explicit TFrmPsExportacionProductos(QWidget* padre = nullptr);
};

class TFrmPsExportacionServicios : public TFrmPsExportacionLista {
    Q_OBJECT
public:
    explicit TFrmPsExportacionServicios(QWidget* padre = nullptr);
};

class TFrmPsExportacionClasificacion : public TFrmPsExportacionLista {
    Q_OBJECT
public:
    explicit TFrmPsExportacionClasificacion(QWidget* padre = nullptr);

protected:
    void closeEvent(QCloseEvent* evento) override;
};

class TFrmPsExportacionClientes : public TFrmPsExportacionLista {
    Q_OBJECT
public:
    explicit TFrmPsExportacionClientes(QWidget* padre = nullptr);
};

class TFrmPsExportacionUsuarios : public TFrmPsExportacionLista {
    Q_OBJECT
public:
    explicit TFrmPsExportacionUsuarios(QWidget* padre = nullptr);
};
