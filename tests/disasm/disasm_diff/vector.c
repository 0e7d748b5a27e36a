/* MMX, SSE and 3DNow! through the compiler's intrinsics, and float loops it vectorises itself. */
#include <mm3dnow.h>
#include <stdio.h>
#include <xmmintrin.h>

/* Fills four static arrays, applies a scaled add to one of them, and prints a dot product and the
   results of three instruction mixes. The arrays are shared state: sse_misc stores into xs and ys,
   mmx_misc stores into ws, and now3d only reads. */
#define N 64
/* The aligned load in dot and the streaming store in sse_misc require 16-byte addresses. */
static float xs[N] __attribute__((aligned(16))), ys[N] __attribute__((aligned(16)));
static short ws[N] __attribute__((aligned(16)));
static unsigned char bs[N] __attribute__((aligned(16)));

__attribute__((noinline)) void saxpy(float a, float *restrict y, const float *restrict x, int n) {
    for (int i = 0; i < n; ++i) y[i] = a * x[i] + y[i];
}

__attribute__((noinline)) float dot(const float *x, const float *y, int n) {
    __m128 acc = _mm_setzero_ps();
    /* Only full groups of four are summed, so n should be a multiple of 4; y may be unaligned. */
    for (int i = 0; i + 4 <= n; i += 4) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(x + i), _mm_loadu_ps(y + i)));
    /* Folds the upper pair onto the lower, then adds lane 1 to lane 0: 1, 2, 3, 4 gives 4, 6, then
       10. */
    acc = _mm_add_ps(acc, _mm_movehl_ps(acc, acc));
    acc = _mm_add_ss(acc, _mm_shuffle_ps(acc, acc, 0x55));
    return _mm_cvtss_f32(acc);
}

__attribute__((noinline)) int sse_misc(float v, int k) {
    /* b differs from a only in lane 0, so only that lane of m can be set. */
    __m128 a = _mm_set1_ps(v), b = _mm_cvtsi32_ss(a, k);
    __m128 m = _mm_cmplt_ps(a, b);
    __m128 r = _mm_rsqrt_ps(_mm_max_ps(a, _mm_set1_ps(1.0f)));
    r = _mm_add_ps(r, _mm_rcp_ps(_mm_min_ps(b, _mm_set1_ps(4.0f))));
    r = _mm_sqrt_ss(_mm_unpacklo_ps(r, _mm_and_ps(m, a)));
    r = _mm_xor_ps(_mm_or_ps(r, _mm_andnot_ps(m, b)), _mm_div_ps(a, _mm_sub_ps(b, a)));
    _mm_stream_ps(ys, r);
    _mm_prefetch((const char *)xs + 64, _MM_HINT_NTA);
    _mm_prefetch((const char *)xs + 128, _MM_HINT_T0);
    _mm_sfence();
    unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8000);
    __m64 p = _mm_cvtps_pi32(r);
    __m128 q = _mm_cvtpi32_ps(r, p);
    _mm_storel_pi((__m64 *)xs, q);
    q = _mm_loadh_pi(q, (const __m64 *)ys);
    int t = _mm_cvttss_si32(q) + _mm_movemask_ps(m) + _mm_ucomilt_ss(a, b) + _mm_comigt_ss(a, b);
    /* MMX registers overlap the x87 stack, so they must be released before later x87 code. */
    _mm_empty();
    return t;
}

__attribute__((noinline)) int mmx_misc(int k) {
    __m64 a = *(const __m64 *)ws, b = *(const __m64 *)(ws + 4), c = *(const __m64 *)bs;
    __m64 r = _mm_add_pi16(_mm_mullo_pi16(a, b), _mm_srli_pi16(a, 3));
    r = _mm_sub_pi32(_mm_unpacklo_pi8(r, c), _mm_slli_si64(b, 5));
    r = _mm_xor_si64(_mm_and_si64(r, _mm_cmpeq_pi8(c, a)), _mm_srai_pi32(b, 2));
    r = _mm_packs_pi16(r, _mm_madd_pi16(a, b));
    r = _mm_adds_pu8(r, _mm_unpackhi_pi16(a, b));
    r = _mm_avg_pu8(r, c);
    r = _mm_max_pi16(r, _mm_shuffle_pi16(a, 0x1B));
    /* The sum of differences fills only the low word, so this minimum clears the upper three; word
       1 therefore adds 0 to m below. */
    r = _mm_min_pu8(r, _mm_sad_pu8(b, c));
    r = _mm_insert_pi16(r, k, 2);
    int m = _mm_movemask_pi8(r) + _mm_extract_pi16(r, 1) + _mm_cvtsi64_si32(r);
    _mm_stream_pi((__m64 *)ws, r);
    _mm_empty();
    return m;
}

__attribute__((noinline)) int now3d(void) {
    __m64 a = *(const __m64 *)xs, b = *(const __m64 *)ys;
    __m64 r = _m_pfadd(_m_pfmul(a, b), _m_pfsub(a, b));
    r = _m_pfmax(_m_pfrcp(r), _m_pfrsqrt(b));
    r = _m_pfacc(r, _m_pi2fd(_m_pf2id(a)));
    r = _m_pavgusb(r, _m_pfcmpge(a, r));
    /* This takes the raw low 32 bits, not a float converted to an integer. */
    int v = _mm_cvtsi64_si32(r);
    _m_femms();
    return v;
}

int main(int argc, char **argv) {
    (void)argv;
    for (int i = 0; i < N; ++i) { xs[i] = (float)i / 3.0f; ys[i] = (float)(N - i); ws[i] = (short)(i * 7); bs[i] = (unsigned char)i; }
    /* Up to rounding, ys[i] becomes 64 - i / 2, for example 63 at i = 2. */
    saxpy(1.5f, ys, xs, N);
    printf("%f %d %d %d\n", dot(xs, ys, N), sse_misc((float)argc, argc), mmx_misc(argc), now3d());
    return 0;
}
