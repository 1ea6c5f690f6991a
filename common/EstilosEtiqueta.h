#pragma once
// The label styles of the electronic-invoicing dialogs: "Roboto Light" 16 in
// RGB 86, 87, 87; the Aceptar labels turn RGB 84, 150, 127 and the Cancelar
// labels RGB 229, 0, 126 while the mouse is over them; the titles stand in
// RGB 84, 150, 127. The owner (the form) holds the filter that follows the
// label's hover.
class QLabel;
class QObject;

namespace datos {

void EstiloEtiquetaAceptar(QObject* dueno, QLabel* etiqueta);
void EstiloEtiquetaCancelar(QObject* dueno, QLabel* etiqueta);
void EstiloEtiqueta(QObject* dueno, QLabel* etiqueta);
void EstiloEtiquetaTitulo(QObject* dueno, QLabel* etiqueta);

}  // namespace datos
