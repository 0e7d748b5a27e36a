/* Text and integer work: strings, tables, switches, 64-bit arithmetic, bit tricks. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ctype.h>

/* Counts the words in the command-line arguments and prints them by falling count, each with its
   reversed key and the number of set bits in its count. main gathers lower-cased letters and
   digits into a buffer, and lookup finds or adds the entry in a chained hash table. The entries
   are then collected as pointers and sorted, while a running 64-bit mix of the argument numbers
   supplies the exit status. */
typedef struct Entry {
    char key[32];
    unsigned value;
    struct Entry *next;
} Entry;

static Entry *table[257];

static unsigned hash(const char *s) {
    unsigned h = 2166136261u;
    while (*s) h = (h ^ (unsigned char)*s++) * 16777619u;
    return h % 257;
}

static Entry *lookup(const char *key, int create) {
    unsigned h = hash(key);
    for (Entry *e = table[h]; e; e = e->next)
        if (strcmp(e->key, key) == 0) return e;
    if (!create) return NULL;
    /* Zeroed memory starts value at 0 and leaves the last key byte as the terminator that strncpy
       may not write. */
    Entry *e = calloc(1, sizeof *e);
    strncpy(e->key, key, sizeof e->key - 1);
    e->next = table[h];
    table[h] = e;
    return e;
}

/* Results run from 0 to 6, matching the seven counters in main. Only lower-case vowels give 1; 'A'
   falls through to isalpha and gives 6. */
static int classify(int c) {
    switch (c) {
        case 'a': case 'e': case 'i': case 'o': case 'u': return 1;
        case ' ': case '\t': case '\n': return 2;
        case '.': case ',': case ';': case ':': return 3;
        case '0': case '1': case '2': case '3': case '4': return 4;
        case '5': case '6': case '7': case '8': case '9': return 5;
        default: return isalpha(c) ? 6 : 0;
    }
}

static unsigned long long mix64(unsigned long long x, unsigned shift) {
    x ^= x >> (shift & 31);
    x *= 0x9E3779B97F4A7C15ull;
    x += (unsigned long long)shift << 40;
    return x / 7 + x % 13;
}

static int popcount(unsigned v) {
    int n = 0;
    /* Each turn clears the lowest set bit: 12 goes to 8, then 0, so the count is 2. */
    while (v) { v &= v - 1; ++n; }
    return n;
}

static void reverse(char *s) {
    size_t n = strlen(s);
    for (size_t i = 0; i < n / 2; ++i) { char t = s[i]; s[i] = s[n - 1 - i]; s[n - 1 - i] = t; }
}

static int compare(const void *a, const void *b) {
    const Entry *x = *(const Entry *const *)a, *y = *(const Entry *const *)b;
    /* The array holds pointers, hence the double indirection. A smaller value sorts later, and
       equal counts fall back to key order. */
    return x->value != y->value ? (x->value < y->value ? 1 : -1) : strcmp(x->key, y->key);
}

int main(int argc, char **argv) {
    char word[64];
    int counts[7] = {0};
    unsigned long long acc = argc;
    for (int i = 1; i < argc; ++i) {
        const char *p = argv[i];
        size_t n = 0;
        while (*p) {
            counts[classify(*p)]++;
            if (isalnum((unsigned char)*p) && n + 1 < sizeof word) word[n++] = (char)tolower((unsigned char)*p);
            else if (n) { word[n] = 0; lookup(word, 1)->value++; n = 0; }
            ++p;
        }
        /* A word that ends with its argument has no separator after it to store it. */
        if (n) { word[n] = 0; lookup(word, 1)->value++; }
        acc = mix64(acc + i, (unsigned)i);
    }
    Entry *all[1024];
    int m = 0;
    for (int h = 0; h < 257; ++h)
        for (Entry *e = table[h]; e && m < 1024; e = e->next) all[m++] = e;
    qsort(all, (size_t)m, sizeof all[0], compare);
    for (int i = 0; i < m; ++i) {
        char copy[32];
        /* reverse works in place, so it gets a copy and the table's key stays intact. */
        memcpy(copy, all[i]->key, sizeof copy);
        reverse(copy);
        printf("%-20s %5u %s %d\n", all[i]->key, all[i]->value, copy, popcount(all[i]->value));
    }
    memset(word, '-', sizeof word - 1);
    word[sizeof word - 1] = 0;
    printf("%s\n%llu %d %d\n", word, acc, counts[1], counts[6]);
    return (int)(acc & 0x7F);
}
