// core.wasm in Node: instantiated with a WASI stub (every WASI function answers ENOSYS; any other import
// is refused) and called through its export contract, JSON text in and out.
import { readFileSync } from 'node:fs';

const ENOSYS = 52;

/** `appel(nom, argsJson)` → the answer's JSON text, on the module at `cheminWasm`. */
export async function chargerCoeur(cheminWasm) {
  const module = await WebAssembly.compile(readFileSync(cheminWasm));
  const imports = {};
  for (const { module: nom, name } of WebAssembly.Module.imports(module)) {
    if (nom !== 'wasi_snapshot_preview1') throw new Error(`import inattendu : ${nom}.${name}`);
    (imports[nom] ??= {})[name] = () => ENOSYS;
  }
  const { exports } = await WebAssembly.instantiate(module, imports);
  exports._initialize();

  const encodeur = new TextEncoder();
  const decodeur = new TextDecoder();
  const ecrire = (texte) => {
    const octets = encodeur.encode(texte);
    const ptr = exports.ts_alloc(octets.length);
    new Uint8Array(exports.memory.buffer, ptr, octets.length).set(octets);
    return [ptr, octets.length];
  };
  return function appel(nom, args) {
    const [pNom, lNom] = ecrire(nom);
    const [pArgs, lArgs] = ecrire(args);
    const ptr = exports.ts_appel(pNom, lNom, pArgs, lArgs);
    const texte = decodeur.decode(new Uint8Array(exports.memory.buffer, ptr, exports.ts_resultat_taille()));
    exports.ts_libere(pNom);
    exports.ts_libere(pArgs);
    return texte;
  };
}
