#pragma once
// The calculator the till and the back office open beside their screens
// (quorvicalc): an immediate-execution calculator as a cashier knows it.
// Numbers show with '.' decimals and ',' thousands, as everywhere in the
// suite.
#include <QString>

namespace plataforma {

class Calculadora {
public:
    enum class Operacion { Ninguna, Suma, Resta, Producto, Division };

    void Digito(int digito);
    void Punto();
    // Completes the pending operation and starts this one; pressed right
    // after another operation it only replaces it.
    void Operar(Operacion operacion);
    // Completes the pending operation; pressed again it repeats the last one
    // with the same second number.
    void Igual();
    // a + b% is a + a*b/100 (also for -); a * b% and a / b% take b/100.
    void Porcentaje();
    void CambiarSigno();
    void Retroceso();
    void BorrarEntrada();
    void BorrarTodo();
    // A number as text ("1,234.50" or "1234,5"); false when it is none.
    bool Pegar(const QString& texto);

    // A typed character: digits, '.' or ',' (decimal point), + - * x /, '=',
    // '%', carriage return. False for any other.
    bool Tecla(QChar caracter);

    // The number in the display, or the error text.
    QString Pantalla() const;
    // The operation under way ("1,234 +", "1,234 + 5 =").
    QString TextoOperacion() const { return operacion_; }
    bool HayError() const { return !error_.isEmpty(); }
    double Valor() const;

private:
    static constexpr int kDigitosMaximos = 15;
    double Aplicar(double a, Operacion op, double b);
    void Resultado(double valor);
    static QString Texto(double valor);
    static QString Simbolo(Operacion op);

    QString entrada_;  // the digits being typed; empty when the display shows a result
    double mostrado_ = 0;
    double acumulado_ = 0;
    Operacion pendiente_ = Operacion::Ninguna;
    Operacion ultima_ = Operacion::Ninguna;
    double ultimoOperando_ = 0;
    QString operacion_;
    QString error_;
};

}  // namespace plataforma
