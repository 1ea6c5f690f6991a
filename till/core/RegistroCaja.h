#pragma once
// The four small values a till keeps in its own registry key ("Software
// Voviri De Venta Cajas") besides its databases, so they survive the loss
// of the day's station file: the last receipt number "Recibo", the last
// return number "Devolucion", the last invoice number of a till without
// network "Consecutivo", and each cashier's capture style "Captura".
//
// "Captura" is a run of pairs ";<code>,<flag>": the cashier's code in
// decimal with at least two digits, then "1" for the products-and-values
// mode and "0" otherwise (";05,1;12,0"). Every code has a pair of its own
// (";123,0" beside ";12,1"); the pairs of codes below 100 are the ones the
// till has always written.
//
// Without the till's key every routine reads an empty result (empty text,
// 0, False) and writes nothing, silently. Writes raise
// plataforma::ErrorRegistro when the store cannot be written.
#include <QChar>
#include <QString>
#include <QtGlobal>

// Each writes its value as an empty string when it is missing; a value that
// holds something is left alone.
void CrearRegistroRecibo();
void CrearRegistroDevolucion();
void CrearRegistroCaptura();

QString LeerRegistroRecibo();
QString LeerRegistroConsecutivo();
void GrabarRegistroConsecutivo(const QString& consecutivo);
// "Devolucion" as a number; 0 when missing, empty or not a whole number.
qint32 LeerRegistroDevolucion();
void GrabarRegistroDevolucion(const QString& devolucion);

// The cashier's flag is "1". A cashier without a pair gets one: the flag of
// the pair its first two digits shared before codes had their own (codes of
// three digits or more), else "0".
bool ColumnaCapturaMarcada(qint32 cajero);
// Stores the flag as the cashier's, adding the pair when missing.
void GuardarColumnaCaptura(qint32 cajero, QChar marca);
