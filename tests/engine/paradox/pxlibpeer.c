/* The test's peer: writes and reads Paradox tables with pxlib, so that
 * tables we write are checked by another reader and tables another writer
 * made are checked by ours.
 *
 *   pxlibpeer read TABLE.DB          prints the table (or the key fields
 *                                    of a .PX index's entries)
 *   pxlibpeer write TABLE.DB [PASSWORD] < TEXT
 *                                    makes the table from the text,
 *                                    protected by the password if given
 *   pxlibpeer protect TABLE.DB PASSWORD [TABLE.MB]
 *                                    protects a table written by another
 *                                    program with pxlib's own scrambling:
 *                                    every data block, the whole blob file
 *
 * The text: a first line of fields "name:type:size" (type as pxlib's
 * type code in decimal), separated by tabs; then one line a record, values
 * separated by tabs, \N for a blank. Values: text as it is; whole numbers,
 * dates (days from 1 January 0001) and times (ms after midnight) in
 * decimal; numbers and money as %.17g; timestamps as whole ms; logical 0
 * or 1; bytes in hex; BCD (read only) as its decimal. */
#include <paradox.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Exported by libpx without a declaration in paradox.h. */
long px_passwd_checksum(const char* password);
void px_encrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
void px_encrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
                         unsigned long blocksize);

static void fail(const char* what)
{
    fprintf(stderr, "pxlibpeer: %s\n", what);
    exit(1);
}

static void on_error(pxdoc_t* doc, int level, const char* msg, void* data)
{
    (void)doc;
    (void)data;
    fprintf(stderr, "pxlib (%d): %s\n", level, msg);
    if (level != PX_Warning)
        exit(1);
}

static int read_table(const char* path)
{
    pxdoc_t* doc = PX_new2(on_error, NULL, NULL, NULL);
    if (!doc || PX_open_file(doc, path) < 0)
        fail("cannot open the table");
    const int count = PX_get_num_fields(doc);
    const int records = PX_get_num_records(doc);
    pxfield_t* fields = PX_get_fields(doc);
    int record_size = 0;
    for (int i = 0; i < count; ++i) {
        printf("%s%s:%d:%d", i ? "\t" : "", fields[i].px_fname, fields[i].px_ftype,
               fields[i].px_ftype == pxfBCD ? fields[i].px_fdc : fields[i].px_flen);
        record_size += fields[i].px_flen;
    }
    printf("\n");
    /* An index file's records are longer than its fields: room for both. */
    if (PX_get_recordsize(doc) > record_size)
        record_size = PX_get_recordsize(doc);
    char* data = malloc((size_t)record_size + 1);
    for (int r = 0; r < records; ++r) {
        if (!PX_get_record(doc, r, data))
            fail("cannot read a record");
        int offset = 0;
        for (int i = 0; i < count; ++i) {
            char* at = data + offset;
            const int len = fields[i].px_flen;
            if (i)
                printf("\t");
            switch (fields[i].px_ftype) {
            case pxfAlpha: {
                char* text = NULL;
                if (PX_get_data_alpha(doc, at, len, &text) > 0 && text) {
                    printf("%s", text);
                    doc->free(doc, text);
                } else {
                    printf("\\N");
                }
                break;
            }
            case pxfShort: {
                short value;
                if (PX_get_data_short(doc, at, len, &value) > 0)
                    printf("%d", value);
                else
                    printf("\\N");
                break;
            }
            case pxfLong:
            case pxfAutoInc:
            case pxfDate:
            case pxfTime: {
                long value;
                if (PX_get_data_long(doc, at, len, &value) > 0)
                    printf("%ld", value);
                else
                    printf("\\N");
                break;
            }
            case pxfNumber:
            case pxfCurrency: {
                double value;
                if (PX_get_data_double(doc, at, len, &value) > 0)
                    printf("%.17g", value);
                else
                    printf("\\N");
                break;
            }
            case pxfTimestamp: {
                double value;
                if (PX_get_data_double(doc, at, len, &value) > 0)
                    printf("%.0f", value);
                else
                    printf("\\N");
                break;
            }
            case pxfLogical: {
                char value;
                if (PX_get_data_byte(doc, at, len, &value) > 0)
                    printf("%d", value ? 1 : 0);
                else
                    printf("\\N");
                break;
            }
            case pxfBytes:
                for (int b = 0; b < len; ++b)
                    printf("%02x", (unsigned char)at[b]);
                break;
            case pxfBCD: {
                char* text = NULL;
                if (PX_get_data_bcd(doc, (unsigned char*)at, fields[i].px_fdc, &text) > 0 && text) {
                    printf("%s", text);
                    doc->free(doc, text);
                } else {
                    printf("\\N");
                }
                break;
            }
            default:
                fail("a field type the peer does not read");
            }
            offset += len;
        }
        printf("\n");
    }
    free(data);
    PX_close(doc);
    PX_delete(doc);
    return 0;
}

/* Splits `line` at tabs in place; returns the number of parts. */
static int split(char* line, char** parts, int most)
{
    int n = 0;
    char* at = line;
    while (n < most) {
        parts[n++] = at;
        char* tab = strchr(at, '\t');
        if (!tab)
            break;
        *tab = '\0';
        at = tab + 1;
    }
    return n;
}

static int write_table(const char* path, const char* password)
{
    static char line[65536];
    char* parts[256];
    pxdoc_t* doc = PX_new2(on_error, NULL, NULL, NULL);
    if (!doc)
        fail("no pxlib document");
    if (!fgets(line, sizeof line, stdin))
        fail("no field line");
    line[strcspn(line, "\r\n")] = '\0';
    const int count = split(line, parts, 256);
    pxfield_t* fields = doc->malloc(doc, (size_t)count * sizeof(pxfield_t), "fields");
    int record_size = 0;
    for (int i = 0; i < count; ++i) {
        char* type = strchr(parts[i], ':');
        if (!type)
            fail("a field without a type");
        *type++ = '\0';
        char* size = strchr(type, ':');
        if (!size)
            fail("a field without a size");
        *size++ = '\0';
        fields[i].px_fname = PX_strdup(doc, parts[i]);
        fields[i].px_ftype = (char)atoi(type);
        fields[i].px_flen = atoi(size);
        fields[i].px_fdc = 0;
        record_size += fields[i].px_flen;
    }
    if (PX_create_file(doc, fields, count, path, pxfFileTypNonIndexDB) < 0)
        fail("cannot create the table");
    if (password && PX_set_parameter(doc, "password", password) < 0)
        fail("cannot set the password");
    char* data = malloc((size_t)record_size);
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (split(line, parts, 256) != count)
            fail("a record with the wrong number of values");
        memset(data, 0, (size_t)record_size);
        int offset = 0;
        for (int i = 0; i < count; ++i) {
            char* at = data + offset;
            const int len = fields[i].px_flen;
            const char* text = parts[i];
            offset += len;
            if (strcmp(text, "\\N") == 0)
                continue; /* a blank is all zero bytes */
            switch (fields[i].px_ftype) {
            case pxfAlpha:
                PX_put_data_alpha(doc, at, len, (char*)text);
                break;
            case pxfShort:
                PX_put_data_short(doc, at, len, (short)atoi(text));
                break;
            case pxfLong:
            case pxfAutoInc:
            case pxfDate:
            case pxfTime:
                PX_put_data_long(doc, at, len, (int)strtol(text, NULL, 10));
                break;
            case pxfNumber:
            case pxfCurrency:
            case pxfTimestamp:
                PX_put_data_double(doc, at, len, strtod(text, NULL));
                break;
            case pxfLogical:
                PX_put_data_byte(doc, at, len, (char)atoi(text));
                break;
            case pxfBytes:
                for (int b = 0; b < len && text[2 * b] && text[2 * b + 1]; ++b) {
                    unsigned int byte;
                    sscanf(text + 2 * b, "%2x", &byte);
                    at[b] = (char)byte;
                }
                break;
            default:
                fail("a field type the peer does not write");
            }
        }
        if (PX_put_record(doc, data) < 0)
            fail("cannot write a record");
    }
    free(data);
    PX_close(doc);
    PX_delete(doc);
    return 0;
}

static unsigned char* load(const char* path, long* size)
{
    FILE* file = fopen(path, "rb");
    if (!file || fseek(file, 0, SEEK_END) != 0 || (*size = ftell(file)) < 0 || fseek(file, 0, SEEK_SET) != 0)
        fail("cannot read a file to protect");
    unsigned char* bytes = malloc((size_t)*size + 1);
    if (!bytes || fread(bytes, 1, (size_t)*size, file) != (size_t)*size)
        fail("cannot read a file to protect");
    fclose(file);
    return bytes;
}

static void store(const char* path, const unsigned char* bytes, long size)
{
    FILE* file = fopen(path, "wb");
    if (!file || fwrite(bytes, 1, (size_t)size, file) != (size_t)size || fclose(file) != 0)
        fail("cannot write a protected file");
}

static void put_le32(unsigned char* at, unsigned long value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(value >> (8 * i));
}

/* The checksum goes where the table's version keeps it: in the fixed
 * part before version 4, in the later part (with a marker in the fixed
 * part) from version 4. */
static int protect_table(const char* db_path, const char* password, const char* mb_path)
{
    const unsigned long key = (unsigned long)px_passwd_checksum(password) & 0xFFFFFFFFul;
    long size;
    unsigned char* db = load(db_path, &size);
    if (size < 0x78)
        fail("the table is too short");
    const long header = db[2] | (db[3] << 8);
    const long block = db[5] * 1024L;
    if (db[0x39] >= 5) {
        put_le32(db + 0x25, 0xFF00FF00ul);
        put_le32(db + 0x5C, key);
    } else {
        put_le32(db + 0x25, key);
    }
    for (long number = 1; header + number * block <= size; ++number)
        px_encrypt_db_block(db + header + (number - 1) * block, db + header + (number - 1) * block, key,
                            (unsigned long)block, (unsigned long)number);
    store(db_path, db, size);
    free(db);
    if (mb_path) {
        unsigned char* mb = load(mb_path, &size);
        if (size % 256 != 0)
            fail("the blob file is not made of 256-byte units");
        px_encrypt_mb_block(mb, mb, key, (unsigned long)size);
        store(mb_path, mb, size);
        free(mb);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "protect") == 0)
        return protect_table(argv[2], argv[3], argc >= 5 ? argv[4] : NULL);
    if (argc != 3 && !(argc == 4 && strcmp(argv[1], "write") == 0))
        fail("usage: pxlibpeer read TABLE.DB | write TABLE.DB [PASSWORD] | protect TABLE.DB PASSWORD [TABLE.MB]");
    PX_boot();
    int status;
    if (strcmp(argv[1], "read") == 0)
        status = read_table(argv[2]);
    else if (strcmp(argv[1], "write") == 0)
        status = write_table(argv[2], argc == 4 ? argv[3] : NULL);
    else
        fail("usage: pxlibpeer read|write TABLE.DB");
    PX_shutdown();
    return status;
}
