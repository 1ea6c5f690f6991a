#pragma once
// The count lists of the report launcher, over the articles chosen in its
// tree, for a physical inventory count:
//   - TFrmPsInfoListaConteo (option 1252): a list on sheets with the columns
//     "Mostrar:" asks for, one to three blank count columns, the stock at
//     "Existencias a la fecha", in one of four orderings;
//   - TFrmPsInfoListaConteoTirilla (1253): the same narrowed to one text
//     column for receipt-roll printers, by classification, optionally only
//     the products whose stock is not zero.
//
// INVENTARIO_FISICO is one work table for every user. Each list writes its
// articles in a read-write transaction of its own (a TTransaccionPantalla
// on the store connection) that is never committed: the insert trigger
// sets each row's stock, the list reads the rows that transaction wrote and
// nothing else, and they go when the report is destroyed (the transaction
// rolls back). No other user's rows are seen, deleted or waited for.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "printing/InformeBandas.h"

#include <QDate>
#include <QString>

#include <vector>

class TDMGlobal;

// A chosen article: PRODUCTO.CODIGO and SUBCODIGO.
struct TArticuloConteo {
    qint32 codigo = 0;
    qint32 subcodigo = 0;
};

// "Ordenar por:", in the order of its items.
enum class TOrdenConteo { Clasificacion, Producto, Referencia, Ubicacion };

// What the launcher's controls say.
struct TParametrosListaConteo {
    TOrdenConteo orden = TOrdenConteo::Clasificacion;
    int conteos = 1;  // "Número de conteos:" (1 to 3)
    // "Mostrar:": "Producto", "Referencia", "Ubicación" (sheets only),
    // "Código de Barras".
    bool producto = true, referencia = false, ubicacion = false, codigoBarras = false;
    bool existencias = true;         // "Mostrar existencias"
    QDate fechaExistencias;          // "Existencias a la fecha"
    bool soloConExistencia = false;  // "Solo productos con existencia" (roll)
    bool imprimirTitulos = true;
    // DMGlobal().EncabezadoEmpresa(true) and (false).
    QString encabezadoDosLineas, encabezadoUnaLinea;
};

// Writes one INVENTARIO_FISICO row per article with FECHA_EXISTENCIAS =
// fecha in tr (the insert trigger sets EXISTENCIAS). Commits nothing.
// Raises fb::Error.
void LlenarInventarioFisico(fb::Transaction& tr, const std::vector<TArticuloConteo>& articulos, const QDate& fecha);

// The rows tr wrote into INVENTARIO_FISICO, joined to their product and
// classification: EXISTENCIAS, NOMBRE, REFERENCIA, UBICACION,
// CODIGO_BARRAS, GRUPO (the product's CLASIFICACION), CLASIFICACION (its
// DESCRIPCION) and, for the roll, MARCA ('N'); in the ordering's order,
// without the zero stocks when soloConExistencia. Raises fb::Error.
void LeerListaConteo(fb::Transaction& tr, TOrdenConteo orden, bool soloConExistencia, bool tirilla,
                     datos::TClientDataSet& destino);

// A column of the list on sheets: its title, the field it prints (empty for
// a count's blank line) and where it stands in the detail band.
struct TColumnaConteo {
    QString titulo;
    QString campo;
    QRectF marco;
};
// The shown columns left to right: name, reference, location, the counts,
// barcode and stock; by "Referencia" reference, name and barcode first, 2
// apart; by "Clasificación" without the name, reference first and location
// 10 after it.
std::vector<TColumnaConteo> ColumnasListaConteo(const TParametrosListaConteo& parametros);

// The roll's text column of a row: the name (60 characters) with
// "Producto" alone; the reference (40) or the barcode (60) alone; either
// (40), a blank and the name (19) with "Producto". Empty when nothing
// valid is checked.
QString TextoTirilla(const TParametrosListaConteo& parametros, const QString& nombre, const QString& referencia,
                     const QString& codigoBarras);

class TFrmPsInfoListaConteo {
public:
    // Writes the articles and reads the list in a transaction of its own on
    // modulo's store, then builds the bands. Raises fb::Error (what was
    // written goes with the transaction).
    TFrmPsInfoListaConteo(TDMGlobal& modulo, const std::vector<TArticuloConteo>& articulos,
                          const TParametrosListaConteo& parametros);
    // Rolls the list's rows back.
    ~TFrmPsInfoListaConteo();

    datos::TClientDataSet QryConteo;
    bool Vacio() { return QryConteo.RecordCount() == 0; }
    impresion::TInformeBandas& QuickRep1() { return informe_; }
    // The list's own transaction (tests).
    TTransaccionPantalla& Transaccion() { return transaccion_; }

private:
    void Construir();

    TTransaccionPantalla transaccion_;
    TParametrosListaConteo parametros_;
    impresion::TInformeBandas informe_;
    QString grupoAnterior_;
    int filas_ = 0;
};

class TFrmPsInfoListaConteoTirilla {
public:
    // As TFrmPsInfoListaConteo; the rows are never committed either.
    TFrmPsInfoListaConteoTirilla(TDMGlobal& modulo, const std::vector<TArticuloConteo>& articulos,
                                 const TParametrosListaConteo& parametros);
    ~TFrmPsInfoListaConteoTirilla();

    datos::TClientDataSet QryConteo;
    bool Vacio() { return QryConteo.RecordCount() == 0; }
    impresion::TInformeBandas& QuickRep1() { return informe_; }
    TTransaccionPantalla& Transaccion() { return transaccion_; }

private:
    void Construir();

    TTransaccionPantalla transaccion_;
    TParametrosListaConteo parametros_;
    impresion::TInformeBandas informe_;
    QString grupoAnterior_;
};
