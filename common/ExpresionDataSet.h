#pragma once
// The expressions of filters and aggregates of the data sets: parsed once
// into a tree whose field names are already resolved to positions, then
// evaluated over rows (vectors of stored values) without further look-ups.
// Used by the data sets (TClientDataSet, the database-bound table); not part
// of their public interface.
#include "common/DataSet.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace datos::detalle {

// Exact sums and comparisons beyond 64 bits (a GCC and Clang extension).
__extension__ typedef __int128 Entero128;

// A value during evaluation. Moneda values keep their scaled count in entero.
struct Valor {
    enum class Tipo : quint8 { Nulo, Logico, Entero, Moneda, Real, Texto, Fecha };
    Tipo tipo = Tipo::Nulo;
    bool logico = false;
    qint64 entero = 0;
    double real = 0;
    QString texto;
    QDateTime fecha;

    bool EsNulo() const { return tipo == Tipo::Nulo; }
    bool EsNumero() const { return tipo == Tipo::Entero || tipo == Tipo::Moneda || tipo == Tipo::Real; }
    double AReal() const;
    QString ATexto() const;
    // Integers as qlonglong, amounts as Moneda, doubles, texts, date-times,
    // booleans; invalid for null.
    QVariant AVariant() const;

    static Valor Nulo() { return {}; }
    static Valor DeLogico(bool v);
    static Valor DeEntero(qint64 v);
    static Valor DeMoneda(qint64 escalado);
    static Valor DeReal(double v);
    static Valor DeTexto(const QString& v);
    static Valor DeFecha(const QDateTime& v);
    // A stored value of a field of the given type.
    static Valor DeCampo(TFieldType tipo, const QVariant& v);
};

enum class Funcion : quint8 { Suma, Cuenta, Minimo, Maximo, Promedio };

struct InfoCampo {
    int indice = -1;
    TFieldType tipo = ftUnknown;
};
using ResolverCampo = std::function<std::optional<InfoCampo>(const QString&)>;

struct Nodo;

class Expresion {
public:
    // One aggregate function of an aggregate expression: SUM(VR_BASE),
    // COUNT(*), ...; its argument is evaluated per row.
    struct Agregado {
        Funcion funcion = Funcion::Suma;
        Valor::Tipo tipo = Valor::Tipo::Nulo;  // type of the argument
        const Nodo* argumento = nullptr;       // null for COUNT(*)
    };

    Expresion();
    ~Expresion();
    Expresion(Expresion&&) noexcept;
    Expresion& operator=(Expresion&&) noexcept;

    // Raises ErrorDatos ExpresionNoValida naming what is wrong. Aggregate
    // functions are accepted only when conAgregados, and then every field
    // must stand inside one.
    static Expresion Compilar(const QString& texto, const ResolverCampo& campos, bool conAgregados,
                              bool sinDistinguirMayusculas);

    bool Vacia() const { return !raiz_; }
    Valor::Tipo TipoResultado() const;
    // True only when the condition holds (unknown counts as false).
    bool Cumple(const std::vector<QVariant>& fila) const;
    Valor Evaluar(const std::vector<QVariant>& fila) const;

    const std::vector<Agregado>& Agregados() const { return agregados_; }
    Valor EvaluarArgumento(size_t agregado, const std::vector<QVariant>& fila) const;
    // The expression with each aggregate function replaced by its result.
    Valor EvaluarAgregados(const std::vector<Valor>& resultados) const;

private:
    std::unique_ptr<Nodo> raiz_;
    std::vector<Agregado> agregados_;
    bool sinMayusculas_ = false;
};

// The filter text of a data set compiled over its data fields, with its
// case option. Raises ExpresionNoValida (a calculated field among them too).
Expresion CompilarFiltro(const TDataSet& ds, const QString& texto);

// Sum of values in exact fixed point (integers as they are, Moneda in
// ten-thousandths, doubles rounded to 1e-9), so that removing a row's value
// gives back exactly the sum before it was added.
class Acumulador {
public:
    explicit Acumulador(Funcion funcion = Funcion::Suma, Valor::Tipo tipo = Valor::Tipo::Real);
    void Agregar(const Valor& v);
    void Quitar(const Valor& v);
    void Vaciar();
    // MIN and MAX cannot be undone by Quitar: they ask for a full pass.
    bool NecesitaRecorrido() const { return sucio_; }
    void Recorrido(const std::vector<Valor>& valores);
    Valor Resultado() const;

private:
    Funcion funcion_;
    Valor::Tipo tipo_;
    qint64 cuenta_ = 0;
    Entero128 suma_ = 0;
    long double sumaAproximada_ = 0;  // for doubles beyond the fixed-point range
    qint64 fueraDeRango_ = 0;
    bool sucio_ = false;
    Valor extremo_;
};

}  // namespace datos::detalle
