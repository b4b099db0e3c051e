"""Pages and assets served by the real shell through its app scheme."""

import unittest

from shell_driver import Shell

FETCH = """
const response = await fetch(arguments[0]);
const body = await response.text();
return {status: response.status, type: response.headers.get('content-type'), body};
"""


class AppScheme(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shell = Shell().start()
        cls.shell.wait_for("document.readyState === 'complete'")

    @classmethod
    def tearDownClass(cls):
        cls.shell.close()

    def test_main_page_loads_from_the_app_origin_as_a_secure_context(self):
        self.assertEqual(self.shell.js("return location.origin"), "zeyo-app://localhost")
        self.assertEqual(self.shell.js("return document.title"), "Кинолад")
        self.assertTrue(self.shell.js("return window.isSecureContext"))

    def test_unknown_path_serves_the_main_page_as_html(self):
        main = self.shell.js_async(FETCH, "/index.html")
        for path in ["/room/XYZ", "/", "/room/XYZ/"]:
            page = self.shell.js_async(FETCH, path)
            self.assertEqual((page["status"], page["type"]), (200, "text/html"), path)
            self.assertEqual(page["body"], main["body"], path)
        self.assertIn('<div id="root">', main["body"])

    def test_main_script_is_served_as_javascript(self):
        script = self.shell.js("return document.querySelector('script[type=module]').getAttribute('src')")
        self.assertRegex(script, r"^/assets/main-[\w-]+\.js$")
        for path in [script, script.replace("/assets/", "/%61ssets/")]:
            answer = self.shell.js_async(FETCH, path)
            self.assertEqual((answer["status"], answer["type"]), (200, "text/javascript"), path)
            self.assertNotIn("<!doctype", answer["body"][:100].lower())

    def test_fonts_are_typed_by_their_signature(self):
        font = self.shell.js("return [...document.styleSheets].flatMap(s => [...s.cssRules])"
                             ".map(r => r.cssText).join(' ').match(/\\/assets\\/manrope-[^)\"']+\\.woff2/)[0]")
        answer = self.shell.js_async(FETCH, font)
        self.assertEqual(answer["type"], "application/font-woff")


if __name__ == "__main__":
    unittest.main()
