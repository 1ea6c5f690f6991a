#pragma once
// What the print engine's tests share: a small layout of every kind of
// column, the stored rows of a layout as text, and statements run one by one.
#include "printing/FilasFormato.h"

#include "platform/Firebird.h"

#include <QString>
#include <QStringList>

namespace prueba {

// A field object printing variable in Arial 8 at arriba, izquierda (design
// pixels), ancho wide and 14 high; hojaFin prints it on the last page only.
impresion::ObjetoFormato CampoDePrueba(int variable, int arriba, int izquierda = 10, int ancho = 200,
                                       bool hojaFin = false);

// A text object over a dynamic grid of three columns, as code codigo.
impresion::Formato FormatoDePrueba(int codigo);
// Its five FORMAS rows as FilasDeFormato writes them, inserted by usuario.
QStringList FilasEsperadasDePrueba(int codigo, int usuario);

// The FORMATOS row of the layout ("NOMBRE|MODULO|CLASE|ANCHO|ALTO|
// CODIGO_USUARIO"), then its FORMAS rows in key order, each as the
// "COLUMN=value" of its non-NULL columns but the key and the date.
QStringList FilasDeFormato(fb::Database& db, int codigo);

// A field as text, "<null>" for NULL.
QString TextoConNulos(const fb::Field& campo);

// Runs each statement in a transaction of its own.
void Ejecutar(fb::Database& db, const QStringList& sentencias);

}  // namespace prueba
