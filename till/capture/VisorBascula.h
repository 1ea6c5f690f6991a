#pragma once
// The till's two serial devices on DMPrincipal's ports: the customer pole
// display (CmPrtDisplay) and the weighing scale (PuertoBascula for the
// reading, CmPrtBascula as its listening port). Their parameter strings
// (CAJA.PARAMETROS_VISOR, CAJA.PARAMETROS_BASCULA) are read by
// plataforma::LeerParametrosSerie (platform/PuertoSerie.h), COM1 ... COM5
// mapped to devices by its settings.
//
// The display is written either as plain aligned text (EnviarDisplayAlineado,
// the "EPSON" mode 0 of CAJA.COMANDO_POLE) or with its command set
// (EnviarDisplay, "CD5220", mode 1: 0x0C clears, ESC "Q" "A" / "B" the upper
// / lower line, ESC "Q" "D" a message scrolled on the upper line, each line
// ended by CR). Each write opens the port, writes and closes it again. A
// write that fails shows "Problemas para enviar texto al display." once and
// switches the display off (the caller's enabled flag, VisorActivo) for the
// rest of the run.
#include <QChar>
#include <QString>
#include <QtGlobal>

// 1 while no device port is held open by AbrirPuerto; the capture screen
// sets it to 1 when it starts a document.
extern quint8 PuertoLibre;
// Item 8 of the last parameter string configured (1 when 0 or unreadable).
extern double FactorBascula;
// Item 7 of the last string configured: the scale's decimal separator, kept.
extern QString SeparadorBascula;

// Configures the display's port (display) or the scale's reading port from
// parametros, or, when empty, from this till's CAJA row in the station file
// (then the device's default string). Returns item 9, the scale's request
// command, in comando. Raises plataforma::ErrorPuertoSerie for an item 1 to 6
// that is not an integer, and the database's error.
void ConfigurarPuerto(bool display, QString& comando, const QString& parametros);
// The port was configured in this run (the display's is, once).
bool PuertoConfigurado(bool display);

// Opens the display's port (configured the first time from the CAJA row)
// when the ports are free; false when it cannot be opened. When a port is
// held (PuertoLibre 0) it closes the display's port instead.
bool AbrirPuerto(const QString& parametros);
// Closes the display's port (display) or the scale's listening port, whose
// readings are then emptied; the ports are free again.
void CerrarPuerto(bool display);

// Plain text: with texto2 each text gets half the width, else texto1 all of
// it; "C" centres, "D" aligns right and "I" left within the share (padding
// with blanks), any other letter leaves the text out; each is cut to its
// share. Nothing is sent, and the result is false, when habilitado is false
// or both texts are empty.
bool EnviarDisplayAlineado(bool& habilitado, const QString& texto1, QChar alineacion1, const QString& texto2,
                           QChar alineacion2, const QString& parametros, qint16 ancho);
// The command set: clear, then texto1 on the upper line and texto2 on the
// lower (sent also when empty), or with unaLinea texto1 scrolled on the
// upper line alone. The alignments and the width play no part.
bool EnviarDisplay(bool& habilitado, const QString& texto1, QChar alineacion1, const QString& texto2, QChar alineacion2,
                   const QString& parametros, qint16 ancho, bool unaLinea);

// The amount the display shows while paying: "$0,.00" (thousands
// separators, two decimals), and "0" for exactly 0.
QString TextoTotalVisor(double monto);

// The text in the middle of ancho blanks: ceil(ancho / 2) - ceil((n + 2) / 2)
// + 1 blanks before a text of n characters; a text as long as the field or
// longer gives its first ancho characters.
QString CentrarTexto(const QString& texto, qint16 ancho);
