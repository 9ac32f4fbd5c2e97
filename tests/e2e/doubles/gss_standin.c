/* A stand-in for the GSS-API calls that FreeTDS makes for a trusted (Windows) login, preloaded
 * into Wine by the end-to-end tests. Without a Kerberos ticket FreeTDS gives up before it logs
 * in; with this library the login goes out carrying a fixed token, which the tests' SQL Server
 * stand-in accepts, so that what the installer sends on a Windows login can be checked. Only
 * the functions FreeTDS calls are here; their types are declared as the GSS-API C binding gives
 * them. Never for anything but the tests. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef uint32_t OM_uint32;
typedef void* gss_name_t;
typedef void* gss_ctx_id_t;
typedef void* gss_cred_id_t;
typedef void* gss_OID;
typedef void* gss_channel_bindings_t;
typedef struct {
    size_t length;
    void* value;
} gss_buffer_desc, *gss_buffer_t;

#define GSS_S_COMPLETE 0u
#define GSS_S_FAILURE (13u << 16)
#define GSS_C_INDEFINITE 0xffffffffu

static const char kToken[] = "DOVANI-TEST-SSPI";

OM_uint32 gss_import_name(OM_uint32* minor, gss_buffer_t text, gss_OID type, gss_name_t* name) {
    (void)text, (void)type;
    *minor = 0;
    *name = malloc(1);
    return *name ? GSS_S_COMPLETE : GSS_S_FAILURE;
}

OM_uint32 gss_release_name(OM_uint32* minor, gss_name_t* name) {
    *minor = 0;
    if (name && *name) {
        free(*name);
        *name = NULL;
    }
    return GSS_S_COMPLETE;
}

OM_uint32 gss_init_sec_context(OM_uint32* minor, gss_cred_id_t credential, gss_ctx_id_t* context,
                               gss_name_t target, gss_OID mech, OM_uint32 requested,
                               OM_uint32 lifetime, gss_channel_bindings_t bindings,
                               gss_buffer_t input, gss_OID* actualMech, gss_buffer_t output,
                               OM_uint32* returnedFlags, OM_uint32* timeLeft) {
    (void)credential, (void)target, (void)mech, (void)lifetime, (void)bindings, (void)input;
    *minor = 0;
    *context = malloc(1);
    output->length = sizeof kToken - 1;
    output->value = malloc(output->length);
    if (!*context || !output->value) return GSS_S_FAILURE;
    memcpy(output->value, kToken, output->length);
    if (actualMech) *actualMech = NULL;
    if (returnedFlags) *returnedFlags = requested;
    if (timeLeft) *timeLeft = GSS_C_INDEFINITE;
    return GSS_S_COMPLETE;
}

OM_uint32 gss_delete_sec_context(OM_uint32* minor, gss_ctx_id_t* context, gss_buffer_t output) {
    *minor = 0;
    if (output) output->length = 0;
    if (context && *context) {
        free(*context);
        *context = NULL;
    }
    return GSS_S_COMPLETE;
}

OM_uint32 gss_release_buffer(OM_uint32* minor, gss_buffer_t buffer) {
    *minor = 0;
    if (buffer && buffer->value) {
        free(buffer->value);
        buffer->value = NULL;
        buffer->length = 0;
    }
    return GSS_S_COMPLETE;
}
