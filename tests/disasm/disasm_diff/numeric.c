/* Floating point and mixed arithmetic: x87 by default, scalar SSE with -msse -mfpmath=sse. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* Runs small float, double and long double computations and prints their results on one line. main
   sums three unary functions called through a pointer table, fills a histogram with mandel's
   iteration counts, and integrates bump through a function pointer. Only the float sum depends on
   the first argument. */
typedef struct { double re, im; } Complex;
typedef float (*Unary)(float);

static Complex mul(Complex a, Complex b) { Complex r = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; return r; }

static int mandel(double x, double y, int limit) {
    Complex z = {0, 0}, c = {x, y};
    int i = 0;
    /* A point that never escapes returns limit, so main's limit of 15 needs all 16 histogram
       slots. For c = (-2, -1) the first step gives 5, and the count is 1. */
    while (i < limit && z.re * z.re + z.im * z.im < 4.0) { z = mul(z, z); z.re += c.re; z.im += c.im; ++i; }
    return i;
}

static float square(float v) { return v * v; }
static float half(float v) { return v / 2.0f; }
static float negate(float v) { return -v; }

static double integrate(double (*f)(double), double a, double b, int n) {
    double h = (b - a) / n, s = 0.5 * (f(a) + f(b));
    for (int i = 1; i < n; ++i) s += f(a + i * h);
    return s * h;
}

static double bump(double x) { return exp(-x * x) * cos(3 * x) + sqrt(fabs(x)); }

/* The cast drops the fraction, so 2.5 gives 2.50000025 - 2 = 0.50000025; v must fit a long long. */
static long double polish(long double v) { return v * 1.0000001L - (long double)(long long)v; }

int main(int argc, char **argv) {
    float scale = argc > 1 ? (float)atof(argv[1]) : 1.5f;
    Unary ops[3] = {square, half, negate};
    float acc = 0;
    for (int i = 0; i < 30; ++i) acc += ops[i % 3](scale * (float)i);
    int hist[16] = {0};
    for (int y = -12; y <= 12; ++y)
        for (int x = -40; x <= 20; ++x) hist[mandel(x / 20.0, y / 12.0, 15)]++;
    double area = integrate(bump, -2.0, 2.0, 1000);
    long long big = (long long)(area * 1e9);
    unsigned u = (unsigned)(acc < 0 ? -acc : acc);
    printf("%f %g %lld %u %d %Lf\n", acc, area, big, u, hist[15], polish((long double)area));
    return (int)floor(area) + (int)lround(acc) % 7;
}
